#include "timeclock/AutomaticTasks.h"
