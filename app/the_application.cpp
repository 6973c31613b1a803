// The one application object, constructed by static initialisation before
// the entry function runs.
#include "app/my_application.h"

CMyD3DApplication theApplication;
