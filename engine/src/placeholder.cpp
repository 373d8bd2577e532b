// Removed once the first engine module lands.
namespace halvora {}
