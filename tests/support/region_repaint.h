#pragma once
// Checking a repaint of one area against a repaint of the whole window.
#include <gtest/gtest.h>

#include "platform/ui/image.h"

namespace dvtn_test {

// `repainted` shows the pixels of `full` inside `area` and those of `before` outside it: the
// area's repaint drew there what a full repaint draws, and changed nothing else.
::testing::AssertionResult repaintedArea(const zeb::ui::Image& repainted, const zeb::ui::Image& full,
                                         const zeb::ui::Image& before, const zeb::ui::Rect& area);

}  // namespace dvtn_test
