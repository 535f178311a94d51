# Sourced by the tools: as_root runs a command as root, directly when we are root and through
# sudo otherwise (which may ask for the password); without sudo it says what is needed and fails.
as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "'$*' needs root: run this as root, or install sudo" >&2
    return 1
  fi
}
