// Placeholder until the fake host lands.
namespace platform {}
