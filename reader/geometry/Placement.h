// What the entity readers place besides points: lengths, directions and arcs under the
// placement of the block they belong to. Every helper returns its input unchanged, bit for
// bit, when the placement is the identity.
#pragma once

#include "plugin/DxfRecords.h"

// A radius under the placement: times the scale magnitude sqrt(|det|) of its linear part.
double PlaceRadius(const DxfInsert* placement, double radius);

// A text height under the placement: times the length of the placed y axis.
double PlaceHeight(const DxfInsert* placement, double height);

// An angle in degrees under the placement: plus the turn of the placed x axis (within
// one turn).
double PlaceTurn(const DxfInsert* placement, double degrees);

// The start and end angles of an arc under the placement: the directions, seen from the
// placed centre, of its placed start and end points (within one turn), exchanged under a
// mirroring placement so that the arc still runs counter-clockwise over the placed span.
void PlaceArcAngles(const DxfInsert* placement, double* startAngle, double* endAngle);
