// The one application object, constructed by static initialisation before
// the entry function runs.
#include "scene/my_application.h"

CMyD3DApplication theApplication;
