#pragma once

#include "kit/views/StyledText.h"

// The brand tagline "Tidy and ready now": each word's initial heavy and in the primary colour,
// the rest of each word (with its following space) plain. The initials spell "Tarn".
StyledText tarnSlogan();
