#pragma once

#include <string>

#include "core/checking/grade.h"

namespace tommerly::core {

// The outcome of grading one measured dimension; a plain value.
class Delta {
  public:
    // The deviation is worked out here: measured minus specified.
    Delta(double specifiedMm, double measuredMm, double allowedMm, core::Grade grade)
        : _specifiedMm(specifiedMm),
          _measuredMm(measuredMm),
          _deviationMm(measuredMm - specifiedMm),
          _allowedMm(allowedMm),
          _grade(grade) {}

    double SpecifiedMm() const { return _specifiedMm; }
    double MeasuredMm() const { return _measuredMm; }
    // Signed: positive when the measured value is larger.
    double DeviationMm() const { return _deviationMm; }
    // The tolerance that was applied; 0 when there was none.
    double AllowedMm() const { return _allowedMm; }
    core::Grade Grade() const { return _grade; }

    // The deviation as users see it: "+3,5 mm", "−12 mm" (U+2212), "0 mm"; one decimal, ties to even.
    std::string Text() const;

  private:
    double _specifiedMm;
    double _measuredMm;
    double _deviationMm;
    double _allowedMm;
    core::Grade _grade;
};

}  // namespace tommerly::core
