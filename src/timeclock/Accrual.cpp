#include "timeclock/Accrual.h"
