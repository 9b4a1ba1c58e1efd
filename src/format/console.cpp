#include "format/console.h"
