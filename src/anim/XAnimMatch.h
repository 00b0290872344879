#pragma once
// The two rules that match an animation request's id against a sequence of a model, given as
// the sequence's own id (its class, kind, left-hand flag and sequence name).
//
// - Selection (which sequence a request plays): the sequence's name equals the request's
//   exactly, or the request's class and kind are both non-zero and equal the sequence's, with
//   the same hand. AnimFindSelected walks the sequences in order and answers the first.
// - Identity (whether a running sequence is the one requested, when interrupting): when any of
//   the four class and kind values is non-zero, class, kind and hand all equal, or the names
//   equal ignoring ASCII case; when all four are zero, only the names, ignoring case.
//
// In both rules an empty name equals nothing: a request by kind alone never takes a sequence
// because both have no name.

#include "anim/XAnimId.h"

bool AnimIdSelects(const XAnimId& request, const XAnimId& sequence);
bool AnimIdsMatch(const XAnimId& request, const XAnimId& sequence);

// The index of the first of 'count' sequences the request selects; -1 for none.
int AnimFindSelected(const XAnimId& request, const XAnimId* sequences, int count);
