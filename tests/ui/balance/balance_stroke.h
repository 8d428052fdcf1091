// A counterbalance test the window tests store: a stroke of 300 samples at 380 V and 20 A whose
// power swings sinusoidally about 8 kW over one revolution, with the boxes of a crank-balanced
// unit (10 kN blocks, one of them).
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "core/balance/balance_analysis.h"
#include "core/balance/balance_params.h"

namespace wb::test {

inline HeldStroke sine_balance_stroke() {
  HeldStroke h;
  std::vector<float> u(300, 380), i(300, 20), p(300), q(300, 2), s(300), g(300, 30);
  for (int j = 0; j < 300; ++j) {
    p[static_cast<std::size_t>(j)] = static_cast<float>(8 + 4 * std::sin(2 * 3.14159265 * j / 300));
    s[static_cast<std::size_t>(j)] = static_cast<float>(1.5 * (1 - std::cos(2 * 3.14159265 * j / 300)));
  }
  take_stroke(h, u.data(), i.data(), p.data(), q.data(), s.data(), g.data(), 300, 1, 3);
  return h;
}

inline ParameterBoxes crank_balance_boxes() {
  ParameterBoxes t = default_parameter_boxes();
  t[1] = "10";
  t[2] = "1";
  return t;
}

}  // namespace wb::test
