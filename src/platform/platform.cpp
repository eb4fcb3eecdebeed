// The platform layers stand in for what the Windows program used and Linux lacks.
namespace lq::platform {
int LayerVersion() { return 1; }
}  // namespace lq::platform
