#include "frmupdate2.h"
