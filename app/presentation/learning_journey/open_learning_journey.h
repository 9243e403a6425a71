#pragma once
// Kept for the callers that opened journeys before the launchers existed.

#include "app/presentation/learning_journey/learning_journey_launcher.h"
