#include "frmsettings.h"
