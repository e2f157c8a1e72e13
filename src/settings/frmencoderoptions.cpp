#include "frmencoderoptions.h"
