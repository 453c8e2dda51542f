// Coordinate frames: a process-wide table of 8 frame slots, and transforms
// of points and vectors between a slot's frame and the computation frame
// CALCUL (slot 3).
//
// Slot 1 is the model frame "CAD" (identity, loaded from the start), slot 2
// "MACHINE" (the file of zone file kind 1022, identity without it; loaded
// with the first load of another slot), slot 3 "CALCUL", slots 4 to 8 user
// frames. A slot holds its forward matrix F (frame to model), its inverse I,
// and, once CALCUL is loaded, C = F x I(CALCUL) (frame to CALCUL) and
// D = F(CALCUL) x I (CALCUL to frame). Matrices follow support/matrix.h.
//
// Frame file: line 1 a title; lines 2 to 5 F and lines 6 to 9 I, four "%f"
// values a line, line i holding column i; when any of these lines lacks a
// value, the 3x3 form: lines 2 to 4 and 5 to 7 the rotations of F and I,
// three values a line, the other elements those of the identity.
//
// A point or vector whose x is 90000 or more is a marker and passes every
// transform unchanged.
#pragma once

#include "platform/text.h"

namespace kvl::support {

inline constexpr int kFrameSlots = 8;
inline constexpr int kSlotCad = 1;
inline constexpr int kSlotMachine = 2;
inline constexpr int kSlotCalcul = 3;
inline constexpr int kFirstUserSlot = 4;
inline constexpr float kFrameMarkerX = 90000.0f;

// Loads slot 1 to 8 (else -1). "CAD" or "CAO": the identity. "MACHINE": the
// frame file of kind 1022, or the identity when it does not exist. Any other
// name: that frame file. 0, or -1 when the file is missing or cannot be read
// (the last two reported through the error handler as "cannot open %s" and
// "read error %s"); the slot is then not loaded.
int frame_load(int slot, const char* name);
// The same, then coordinates of the frame are divided by `scale` before F
// and multiplied by it after I. A scale of 0 (or not finite) gives -1 and
// changes nothing.
int frame_load_scaled(int slot, float scale, const char* name);
// Stores both matrices into slot 1 to 8; 0 or -1.
int frame_set_matrices(int slot, const float* forward, const float* inverse);
// C (or D) of the slot: 0, or -1 and the identity when the slot number is
// bad or the slot or CALCUL is not loaded.
int frame_matrix_get(int slot, float* m);
int frame_inverse_get(int slot, float* m);

// Entries for the numeric code. The loading entries do nothing for slot 1
// (the status is left as it was); slot 0 takes the first user slot 4 to 8
// not in use and writes its number back, or gives -1 when none is free.
// Names are blank-padded texts; trailing blanks are cut.
void lirep(int& slot, platform::CFText name, int& status);
void lirep_scaled(int& slot, const float& scale, platform::CFText name, int& status);
// Loads by frame name: "CAD" and "CAO" give the model frame, "MACHINE" the
// machine frame (exact upper case); any other name is a file name that is
// expanded and searched for in 128 characters (its failure is the status).
void frame_select_unscaled(int& slot, platform::CFText name, int& status);
void frame_select(int& slot, const float& scale, platform::CFText name, int& status);
void frame_matrix_get(const int& slot, float* m, int& status);
void frame_inverse_get(const int& slot, float* m, int& status);

// Transforms: the input is copied to the output, which is then transformed
// in place, by C (frame to CALCUL) or, for the _inv forms, by D; vectors by
// the 3x3 part only. Status 0, or -1 when the slot number is bad or the slot
// or CALCUL is not loaded (the output then holds the copy). Arrays hold n
// points of x, y, z one after the other; input and output may be the same.
void frame_point(const int& slot, const float* in, float* out, int& status);
void frame_point_inv(const int& slot, const float* in, float* out, int& status);
void frame_vector(const int& slot, const float* in, float* out, int& status);
void frame_vector_inv(const int& slot, const float* in, float* out, int& status);
void frame_points(const int& slot, const int& n, const float* in, float* out, int& status);
void frame_points_inv(const int& slot, const int& n, const float* in, float* out, int& status);
void frame_vectors(const int& slot, const int& n, const float* in, float* out, int& status);
void frame_vectors_inv(const int& slot, const int& n, const float* in, float* out, int& status);

}  // namespace kvl::support
