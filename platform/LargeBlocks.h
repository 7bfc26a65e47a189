// Memory for the few blocks of a load that are megabytes long (the file's copy, the
// entity table, the vector image). On Linux they are mapped in whole 2 MiB pages that the
// kernel may back with huge pages: filling an image of 600 MB then takes some hundred page
// faults instead of 150,000, which cost a third of a load. Elsewhere, and under the
// sanitizers (which watch only the C library's blocks), they come from calloc.
#pragma once

#include <cstddef>

// Blocks at least this long are worth their own mapping.
constexpr size_t kLargeBlockBytes = size_t{4} << 20;

// `bytes` zero-filled bytes, or null. Free with FreeLargeBlock and the same size.
void* AllocLargeBlock(size_t bytes);
void FreeLargeBlock(void* block, size_t bytes);
