#include "BackendTestSupport.h"

// As wine words them.
const TSystemReasons SystemReasons = {
    "File not found",
    "Path not found",
    "Sharing violation",
};
