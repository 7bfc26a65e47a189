// POLYLINEs that are meshes, drawn as their faces: one 3DFACE record a face (MeshFaces.h)
// instead of one polyline through their vertices.
//   polyface mesh (70 bit 64): its VERTEX entities are the mesh's vertices and, flagged
//     128 without 64, its face records, whose groups 71 to 74 name a face's corners by
//     their number among the vertices (from 1; a negative one hides the edge from that
//     corner; 0 or one not yet read names none);
//   polygon mesh (70 bit 16): an M x N grid of vertices (71, 72) whose cells are the
//     faces, closed in M by bit 1 and in N by bit 32; a smoothed one (bit 4) is drawn as
//     the grid of its fitted vertices (VERTEX flag 8, 73 x 74 of them).
// Both passes walk the same VERTEX entities (WalkMeshVertices), so that the count is the
// number of faces read.
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"

constexpr int32_t kDxfPolymesh = 16;
constexpr int32_t kDxfPolyface = 64;

inline int IsPolylineMesh(int32_t flags) { return (flags & (kDxfPolymesh | kDxfPolyface)) != 0; }

struct DxfEntityAttributes;

// Reads the faces of a mesh POLYLINE whose head groups were read (into `head`, with the
// colour and line type in `attributes`; its first VERTEX is current) as 3DFACE records.
// `vertices` is the number of its VERTEX entities. Returns with its SEQEND current.
[[nodiscard]] int ReadPolylineMesh(DxfReadState* state, FileBuff* buffer,
                                   const DxfInsert* placement, const DxfPolylineHead& head,
                                   const DxfEntityAttributes& attributes, uint32_t vertices);

// The count rule of a mesh POLYLINE whose head groups were read: its faces, into *records.
// Needs the head's groups 70 to 74 and each VERTEX's groups 70 to 74. Returns with its
// SEQEND current.
[[nodiscard]] int CountPolylineMesh(DxfReadState* copy, FileBuff* buffer,
                                    const DxfPolylineHead& head, int32_t* records);
