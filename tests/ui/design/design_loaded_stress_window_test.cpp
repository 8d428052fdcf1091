// The stress percentages of a design chosen again: designs made in the design window on the
// diagnosed sample well, saved, and chosen in a window opened afresh show the stress of each
// section as their design did (within 0.1 point), with the load factors the window shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <functional>

#include "core/common/number_text.h"
#include "core/diagnosis/diagnosis_records.h"
#include "core/design/engine/design_state.h"
#include "core/records/cyj_mode_catalog.h"
#include "core/samples/synthetic_tests.h"
#include "integration_fixture.h"
#include "platform/services_qt.h"
#include "ui/design/rod_design.h"
#include "ui/diagnosis/diagnosis_hand_over.h"

namespace wb::design {
namespace {

constexpr const char* kWell = "示范井1";
constexpr int kStressLabels = 6;  // sinker bar, 5/8" .. 1-1/8"

std::array<QString, kStressLabels> stresses(const RodDesign& w) {
  std::array<QString, kStressLabels> out;
  for (int i = 0; i < kStressLabels; ++i) out[i] = w.Label3[design_label::kStressAfter + i]->text();
  return out;
}

// The diagnosis of the sample well, as the diagnosis window shows it once the well is chosen.
struct SampleDiagnosis : DiagnosisHandOver {
  DiagnosisState st;
  DiagnosisIo io{*services().messages};
  explicit SampleDiagnosis(const ProgramFolder& prog) {
    diagnosis_load(st, prog, io);
    st.Text1[diag_box::kWell] = kWell;
  }
  void cygsj(std::string& well, std::int16_t& dda) override { ::wb::cygsj(st, well, dda, io); }
  std::string Text1(int i) const override { return st.Text1.at(static_cast<std::size_t>(i)); }
  std::string Text5() const override { return st.Text5; }
  std::string Text6() const override { return st.Text6; }
};

// A design window opened as the diagnosis window's "杆柱设计" opens it, on the sample well.
RodDesign& open_window(const ProgramFolder& prog) {
  RodDesign& w = RodDesign::instance(prog);
  w.show();
  QApplication::processEvents();
  return w;
}

void close_window() {
  if (RodDesign* w = RodDesign::existing()) {
    w->st.jx_changed = 0;
    delete w;
  }
  QApplication::processEvents();
}

void choose(QComboBox* box, const QString& item) {
  const int i = box->findText(item);
  ASSERT_GE(i, 0) << item.toStdString();
  box->setCurrentIndex(i);
  emit box->activated(i);
}

void type_and_enter(QLineEdit* box, const QString& text) {
  box->setFocus(Qt::OtherFocusReason);
  box->selectAll();
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Return);
}

TEST(DesignLoadedStress, AChosenDesignShowsTheStressesItWasDesignedWith) {
  test::Workbench b;
  ASSERT_TRUE(write_synthetic_survey(b.prog.data() / u8path(std::string(kWell) + ".jx")));
  ASSERT_TRUE(write_sample_cyj_catalog(cyj_mode_path(b.prog)));
  SampleDiagnosis diagnosis(b.prog);
  diagnosis_hand_over_provider() = [&diagnosis]() -> DiagnosisHandOver* { return &diagnosis; };

  struct Case {
    const char* date;
    std::function<void(RodDesign&)> design;
  };
  const Case cases[] = {
      // The sample maker's design as a user makes it: a 50 m sinker bar of 25 mm, the redesign,
      // then D-grade rods chosen for the lightest string.
      {"20060520",
       [&diagnosis](RodDesign& w) {
         w.st.CyjType_Comb = diagnosis.Text1(diag_box::kCyjModel);  // the unit the well was tested on
         w.st.Text3[design_box::kSinkerDiaAfter] = "25";
         w.st.Text3[design_box::kSinkerLenAfter] = "50";
         w.st.Text6[well_box::kMotorEfficiency] = "0.92";
         w.st.Text6[well_box::kMotorRatedPower] = "37";
         w.st.Text6[well_box::kLayerTemp] = "80";             // ℃
         w.st.Text6[well_box::kOilViscositySurface] = "25";  // mPa·s
         w.sync_to_widgets();
         w.DesignCom->click();
         w.grade_options[1]->click();
         EXPECT_EQ(w.st.rod_grade, 5);
       }},
      // K-grade rods to a 2400 m pump.
      {"20060601",
       [](RodDesign& w) {
         w.grade_options[2]->click();
         type_and_enter(w.Text3[design_box::kPumpDepthAfter], QStringLiteral("2400"));
       }},
      // H-grade rods to a 1500 m pump under a 120 m sinker bar.
      {"20060602",
       [](RodDesign& w) {
         w.grade_options[3]->click();
         type_and_enter(w.Text3[design_box::kSinkerLenAfter], QStringLiteral("120"));
         type_and_enter(w.Text3[design_box::kPumpDepthAfter], QStringLiteral("1500"));
       }},
  };

  std::vector<std::array<QString, kStressLabels>> designed;
  {
    RodDesign& w = open_window(b.prog);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.date);
      c.design(w);
      designed.push_back(stresses(w));
      EXPECT_TRUE(std::any_of(designed.back().begin() + 1, designed.back().end(),
                              [](const QString& t) { return !t.isEmpty(); }));  // a rod section
      w.Date_Comb->setEditText(QString::fromUtf8(c.date));
      w.SaveCom->click();
    }
    EXPECT_TRUE(b.fakes.messages.shown.empty()) << b.fakes.messages.shown.front().text;
  }
  close_window();

  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].date);
    RodDesign& w = open_window(b.prog);
    choose(w.JName_Comb, QString::fromUtf8(kWell));
    choose(w.Date_Comb, QString::fromUtf8(cases[k].date));
    const auto shown = stresses(w);
    for (int i = 0; i < kStressLabels; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shown[i].isEmpty(), designed[k][i].isEmpty()) << shown[i].toStdString();
      if (!shown[i].isEmpty() && !designed[k][i].isEmpty()) {
        EXPECT_NEAR(num_val(shown[i].toStdString()), num_val(designed[k][i].toStdString()), 0.1 + 1e-9)
            << "designed " << designed[k][i].toStdString() << ", loaded " << shown[i].toStdString();
      }
    }
    close_window();
  }
  EXPECT_TRUE(b.fakes.messages.shown.empty());
  diagnosis_hand_over_provider() = nullptr;
}

}  // namespace
}  // namespace wb::design
