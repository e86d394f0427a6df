// A file's name as messages give it.
#pragma once

#include <string>

std::string Quoted(const std::string& name);
