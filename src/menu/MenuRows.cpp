// Placeholder; the real content lands with its feature.
namespace glucolamp {}
