// The in-memory fake tracker lives here.
namespace vorn::testing {}
