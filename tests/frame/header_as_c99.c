#include <vesk/vesk.h>
