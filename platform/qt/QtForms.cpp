#include "QtForms.h"
