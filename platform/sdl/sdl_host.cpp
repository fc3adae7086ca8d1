// Placeholder until the SDL host lands.
namespace platform {}
