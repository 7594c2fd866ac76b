// The interface identifiers the test host uses, defined once.
#define INIT_CLASS_IID
#include "Vst3Host.h"
