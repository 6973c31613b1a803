// The interface identifiers the fakes answer QueryInterface with. The
// platform's import libraries do not carry them; these definitions are
// "select any", so another file defining them as well does no harm.
// clang-format off
#include <initguid.h>
#include <d3d9.h>
// clang-format on
