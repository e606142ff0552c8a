// Replaced when this library gets its first real source.
namespace pelmora { [[maybe_unused]] static int placeholder = 0; }
