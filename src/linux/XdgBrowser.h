#pragma once

#include "platform/Desktop.h"

namespace glucolamp {

// Opens an address with xdg-open (found on PATH), started directly without a shell, the
// address passed as its one argument. xdg-open rather than GIO's default handler: it hands the
// address to the running desktop's own opener (KDE, XFCE, GNOME and the rest), where GIO reads
// only the MIME associations.
//
// Supports:
// - an address starting with "-" (or an empty one) is refused, so it cannot pass as an option;
// - the child starts in a session of its own, with the default signal mask and actions
//   (Spawn);
// - its standard input and output on /dev/null (a browser's chatter cannot reach a status line on
//   our standard output), no descriptor of ours but standard error;
// - the child is reaped by a GLib child watch on the default main context, which both front ends
//   run: it does not stay a zombie, and the caller does not wait for it to end.
// Does not support: reporting whether a browser actually opened.
class XdgBrowser : public Browser {
public:
    void open(const std::string& url) override;
};

}  // namespace glucolamp
