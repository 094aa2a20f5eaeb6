#include "Platform/Displays/FakeMainDisplay.hpp"
