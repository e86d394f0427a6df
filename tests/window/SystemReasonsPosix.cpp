/*
 * The system's reason texts that the shared window tests expect on POSIX.
 */
#include "BackendTestSupport.h"

const TSystemReasons SystemReasons = {
    "No such file or directory",
    "No such file or directory",
    "the file is in use",
};
