// TEMPORARY: declarations of the name services that land from another
// branch; removed when they are merged.
#pragma once

namespace kvl::support {
int expfic_c(char* buffer, int size);
int fornom_c(char* buffer, int size);
const char* getfilename(const char* section, const char* key);
const char* tool_file_name(int n, const char* suffix);
const char* tool_file_path(int n, const char* suffix);
}  // namespace kvl::support
