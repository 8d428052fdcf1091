/*
 * Builds and runs the single-well system-efficiency window: a base-data frame, a results frame,
 * the test-results frame xl_tab, a query frame, a curve-library frame and a row of command
 * buttons, all around the 49 line edits in `Text1`. Typing in a box writes only into `st.Text1`;
 * core steps change `st`, and `sync_to_widgets` copies it back into the boxes. Calculating,
 * leaving a box and the hand-over first pull the main window's boxes into its test state, then
 * mirror `st`, and mirror the main window too when the core changed it. One event filter handles
 * focus colours, arrow and Enter movement, the record-number box and the model list's typing.
 */
#include "platform/qt_text.h"
#include "platform/screen_fit.h"
#include "ui/efficiency/sys_effi_analysis.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "core/common/paths.h"
#include "core/storage/record_browser.h"
#include "core/storage/store_status.h"
#include "core/common/stroke.h"
#include "core/records/cyj_mode_lists.h"
#include "core/efficiency/effi_calc.h"
#include "core/efficiency/effi_hand_over.h"
#include "core/records/gt_ym_record.h"
#include "platform/combo_box.h"
#include "platform/services_qt.h"
#include "ui/workbench/analysis_windows.h"

namespace wb {
namespace {

// Caption of each box (boxes 31..46 show it as their tooltip).
constexpr std::array<const char*, kEffiBoxCount> kBoxCaptions = {
    "井号",          "区块单元",      "抽油机型号",    "电动机型号",    "泵   径 mm",    "日 产 液 t",
    "含 水 率 %",    "日产油量 t",    "气油比  m3/t",  "粘 度  mPa.s",  "井口温度 ℃",    "1'  杆长 m",
    "7/8'杆长 m",    "6/8'杆长 m",    "5/8'杆长 m",    "产液密度t/m3",  "井口油压 Mpa",  "井口套压 Mpa",
    "动 液 面 (m)",  "泵挂深度 (m)",  "沉 没 度 (m)",  "标称冲程 (m)",  "标称冲次1/min", "日期",
    "1'1 杆长 m",    "输入功率(kW)",  "光杆功率(kW)",  "有效功率(kW)",  "地面效率 (%)",  "井下效率 (%)",
    "系统效率 (%)",  "I上/I下",       "P上/P下",       "泵  效",        "平均电压",      "平均电流",
    "视在功率",      "无功功率",      "功率因数",      "均方根电流",    "均方根功率",    "实测冲程",
    "实测冲次",      "理论最大负荷",  "理论最小负荷",  "实际最大负荷",  "实际最小负荷",  "加重杆长 m",
    "加重杆径mm"};
// Short labels of boxes 31..46 in the frame xl_tab.
constexpr std::array<const char*, 16> kXlLabels = {"I上/I下",  "P上/P下",  "泵  效",   "平均电压", "平均电流", "视在功率",
                                                   "无功功率", "功率因数", "均方根电", "均方根功", "实测冲程", "实测冲次",
                                                   "理论最大", "理论最小", "实际最大", "实际最小"};

// Boxes at tab positions 1..32; box 2 sits at 51 and boxes 31..46 at 52..67.
constexpr std::array<int, 32> kTabOrder = {3,  1,  0,  23, 5,  6,  7,  24, 11, 12, 13, 14, 47, 48, 4,  8,
                                           9,  10, 15, 16, 17, 18, 19, 20, 21, 22, 25, 26, 27, 28, 29, 30};
// Boxes in kTabOrder take positions 1..32, so 33..50 belong to no box; in move_focus, Down from
// box 30 (position 32) finds no box at 33 and falls back to box 0, and Up from box 3 (position 1)
// does the same.
constexpr int kBox2TabPosition = 51;
constexpr int kFirstXlTabPosition = 52;

// Design colours of the boxes: light grey for the keys, the required inputs and the copied
// powers, light orange for the other inputs and results, the default for the rest.
const QColor kGrey(224, 224, 224);
const QColor kOrange(255, 224, 192);
const QColor kFocusBack(0, 0, 255);      // palette colour 9
const QColor kFocusText(255, 255, 255);  // palette colour 15
constexpr std::array<int, 10> kGreyBoxes = {effi_box::kWell,          effi_box::kLiquidRate,  effi_box::kWaterCut,
                                            effi_box::kLiquidDensity, effi_box::kTubingPress, effi_box::kCasingPress,
                                            effi_box::kFluidLevel,    effi_box::kTestTime,    effi_box::kInputPower,
                                            effi_box::kRodPower};

// Linear search over the ten grey boxes; cheap enough because it runs once per box at build time.
bool is_grey_box(int i) { return std::find(kGreyBoxes.begin(), kGreyBoxes.end(), i) != kGreyBoxes.end(); }
// Boxes for which this is true keep the platform palette; make_box paints every other box grey or
// orange.
bool is_default_box(int i) {
  return i == effi_box::kCyjModel || (i >= effi_box::kMaxCurrentPair && i <= effi_box::kRealMinLoad);
}

// The carriage-return code that eventFilter passes to Text1_KeyPress when Return or Enter is
// pressed.
constexpr int kEnter = 13;

// Only the Base and Text roles are changed, and the background shows only because make_box turns
// on autoFillBackground.
void paint_box(QLineEdit* e, const QColor& back, const QColor& text) {
  QPalette p = e->palette();
  p.setColor(QPalette::Base, back);
  p.setColor(QPalette::Text, text);
  e->setPalette(p);
}

}  // namespace

// A function-local static, so the opener exists before either window is built; it stays empty
// until the statistics window sets it, which is why Cmd_Stat_Click tests it before the call.
std::function<void()>& sys_effi_assemble_opener() {
  static std::function<void()> open;
  return open;
}

// Tab positions are 1-based: box 23 is kTabOrder[3], so it returns 4, and box 40 returns 52 + 9 =
// 61. Every box from 0 to 48 has a position; 0 is returned only for an index outside them.
int SysEffiAnalysis::tab_position(int box) {
  if (box == 2) return kBox2TabPosition;
  if (box >= 31 && box <= 46) return kFirstXlTabPosition + box - 31;
  for (std::size_t k = 0; k < kTabOrder.size(); ++k)
    if (kTabOrder[k] == box) return static_cast<int>(k) + 1;
  return 0;
}

// build_ui must run before Form_Load, because Form_Load writes into Text3, Text8, Text4 and the
// model list. WA_DeleteOnClose destroys the window once closeEvent accepts.
SysEffiAnalysis::SysEffiAnalysis(MainWindowLink& main, QWidget* parent) : QWidget(parent), main_(main) {
  setWindowTitle(QStringLiteral("单井系统效率分析界面"));
  setAttribute(Qt::WA_DeleteOnClose);
  build_ui();
  Form_Load();
  open_on_screen(this);
}

// textEdited fires only for user typing, so only typing writes into st.Text1. textChanged also
// fires for setText, so Text1_Change runs on every mirror as well; this keeps the model list
// following box 2.
QLineEdit* SysEffiAnalysis::make_box(int i, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QStringLiteral("Text1_%1").arg(i));
  e->setAutoFillBackground(true);
  e->setMinimumWidth(70);
  if (i >= 31 && i <= 46) e->setToolTip(QString::fromUtf8(kBoxCaptions[static_cast<std::size_t>(i)]));
  if (!is_default_box(i)) paint_box(e, is_grey_box(i) ? kGrey : kOrange, QColor(0, 0, 0));
  e->installEventFilter(this);
  connect(e, &QLineEdit::textEdited, this,
          [this, i](const QString& t) { st.Text1[static_cast<std::size_t>(i)] = t.toStdString(); });
  connect(e, &QLineEdit::textChanged, this, [this, i] { Text1_Change(i); });
  Text1[static_cast<std::size_t>(i)] = e;
  return e;
}

// One caption above its box, in a grid of `columns` pairs.
static void place(QGridLayout* g, QWidget* label, QWidget* box, int slot, int columns) {
  g->addWidget(label, (slot / columns) * 2, slot % columns);
  g->addWidget(box, (slot / columns) * 2 + 1, slot % columns);
}

// One caption left of its box, in a grid of `columns` pairs.
static void place_beside(QGridLayout* g, QWidget* label, QWidget* box, int slot, int columns) {
  g->addWidget(label, slot / columns, (slot % columns) * 2);
  g->addWidget(box, slot / columns, (slot % columns) * 2 + 1);
}

// Row 0 holds the model caption and list, with the list spanning columns 1 to 3. The boxes of
// kTabOrder then follow up to, but not including, box 25, which is its 27th entry, so 26 boxes are
// placed here.
QGroupBox* SysEffiAnalysis::build_base_frame() {
  Frame_Base = new QGroupBox(QStringLiteral("基础数据"), this);
  auto* g = new QGridLayout(Frame_Base);
  g->setContentsMargins(6, 6, 6, 6);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(8);
  constexpr int kColumns = 2;
  // The unit model first: its list over the hidden box 2.
  Comb_CyjMode = new ModelCombo(Frame_Base);
  Comb_CyjMode->setObjectName(QStringLiteral("Comb_CyjMode"));
  Comb_CyjMode->setEditable(true);
  Comb_CyjMode->setInsertPolicy(QComboBox::NoInsert);
  choose_from_list_only(Comb_CyjMode);
  Comb_CyjMode->on_drop_down = [this] { Comb_CyjMode_DropDown(); };
  Comb_CyjMode->lineEdit()->installEventFilter(this);
  connect(Comb_CyjMode, &QComboBox::activated, this, [this] { Comb_CyjMode_Click(); });
  QLineEdit* box2 = make_box(2, Frame_Base);
  // Box 2 has no place in the layout and never takes the focus; the model list stands in for it,
  // and move_focus skips it.
  box2->setFocusPolicy(Qt::NoFocus);
  box2->hide();
  g->addWidget(new QLabel(QString::fromUtf8(kBoxCaptions[2]), Frame_Base), 0, 0);
  g->addWidget(Comb_CyjMode, 0, 1, 1, 3);
  // Starting at slot kColumns puts the first box on row 1, under the model row.
  int slot = kColumns;
  for (int i : kTabOrder) {
    if (i == 25) break;  // the powers and results that follow have their own frame
    place_beside(g, new QLabel(QString::fromUtf8(kBoxCaptions[static_cast<std::size_t>(i)]), Frame_Base),
                 make_box(i, Frame_Base), slot++, kColumns);
  }
  // After 26 boxes the slot is 28, so the stretch goes on row 15, below the last used row 13, and
  // keeps the boxes packed at the top.
  g->setRowStretch(slot / kColumns + 1, 1);
  return Frame_Base;
}

QGroupBox* SysEffiAnalysis::build_effi_frame() {
  Frame_Effi = new QGroupBox(QStringLiteral("系统效率"), this);
  auto* g = new QGridLayout(Frame_Effi);
  g->setContentsMargins(4, 4, 4, 4);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(1);
  // Boxes 25..30 fill slots 0..5 in three columns, so two caption/box pairs take grid rows 0..3.
  for (int i = 25; i <= 30; ++i)
    place(g, new QLabel(QString::fromUtf8(kBoxCaptions[static_cast<std::size_t>(i)]), Frame_Effi),
          make_box(i, Frame_Effi), i - 25, 3);
  return Frame_Effi;
}

QGroupBox* SysEffiAnalysis::build_xl_tab() {
  xl_tab = new QGroupBox(QStringLiteral("测试及计算结果"), this);
  xl_tab->setObjectName(QStringLiteral("xl_tab"));
  auto* g = new QGridLayout(xl_tab);
  g->setContentsMargins(4, 4, 4, 4);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(1);
  // Sixteen boxes in four columns make four caption/box pairs; the short captions come from
  // kXlLabels, and the full captions are set as tooltips in make_box.
  for (int i = 31; i <= 46; ++i) {
    auto* lbl = new QLabel(QString::fromUtf8(kXlLabels[static_cast<std::size_t>(i - 31)]), xl_tab);
    place(g, lbl, make_box(i, xl_tab), i - 31, 4);
  }
  return xl_tab;
}

QGroupBox* SysEffiAnalysis::build_query_frame() {
  Frame_Query = new QGroupBox(QStringLiteral("数据查询"), this);
  auto* g = new QGridLayout(Frame_Query);
  g->setContentsMargins(4, 4, 4, 4);
  g->setSpacing(3);
  Text3 = new QLineEdit(Frame_Query);
  Text3->setObjectName(QStringLiteral("Text3"));
  Cmd_View_Effi_Data = new QPushButton(QStringLiteral("浏览"), Frame_Query);
  Comb_WellName = new QComboBox(Frame_Query);
  Comb_WellName->setObjectName(QStringLiteral("Comb_WellName"));
  Comb_WellName->setEditable(true);
  choose_from_list_only(Comb_WellName);
  Comb_TestTime = new QComboBox(Frame_Query);
  Comb_TestTime->setObjectName(QStringLiteral("Comb_TestTime"));
  Comb_TestTime->setEditable(true);
  choose_from_list_only(Comb_TestTime);
  Text7 = new QLineEdit(Frame_Query);
  Text7->setObjectName(QStringLiteral("Text7"));
  Text7->setMaximumWidth(60);
  auto* reviews = new QHBoxLayout();
  reviews->addWidget(new QLabel(QStringLiteral("记录"), Frame_Query));
  reviews->addWidget(Text7);
  for (int k = 0; k < 3; ++k) {
    Cmd_Review[static_cast<std::size_t>(k)] = new QPushButton(QString::fromUtf8(kReviewButtons[static_cast<std::size_t>(k)].text), Frame_Query);
    Cmd_Review[static_cast<std::size_t>(k)]->setObjectName(QStringLiteral("Cmd_Review_%1").arg(k));
    Cmd_Review[static_cast<std::size_t>(k)]->setToolTip(QString::fromUtf8(kReviewButtons[static_cast<std::size_t>(k)].tip));
    Cmd_Review[static_cast<std::size_t>(k)]->setMaximumWidth(34);
    reviews->addWidget(Cmd_Review[static_cast<std::size_t>(k)]);
  }
  reviews->addStretch(1);
  g->addWidget(new QLabel(QStringLiteral("数据文件"), Frame_Query), 0, 0);
  g->addWidget(Text3, 0, 1, 1, 2);
  g->addWidget(Cmd_View_Effi_Data, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("井  号"), Frame_Query), 1, 0);
  g->addWidget(Comb_WellName, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("测试日期"), Frame_Query), 1, 2);
  g->addWidget(Comb_TestTime, 1, 3);
  g->addLayout(reviews, 2, 0, 1, 4);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  return Frame_Query;
}

QGroupBox* SysEffiAnalysis::build_curve_frame() {
  Frame_Curves = new QGroupBox(QStringLiteral("曲线数据来源"), this);
  auto* g = new QGridLayout(Frame_Curves);
  g->setContentsMargins(4, 4, 4, 4);
  g->setSpacing(3);
  Text8 = new QLineEdit(Frame_Curves);
  Text8->setObjectName(QStringLiteral("Text8"));
  Text4 = new QLineEdit(Frame_Curves);
  Text4->setObjectName(QStringLiteral("Text4"));
  Cmd_View_Sgt_Dat = new QPushButton(QStringLiteral("浏览"), Frame_Curves);
  Cmd_View_Pow_Dat = new QPushButton(QStringLiteral("浏览"), Frame_Curves);
  g->addWidget(new QLabel(QStringLiteral("示功图库"), Frame_Curves), 0, 0);
  g->addWidget(Text8, 0, 1);
  g->addWidget(Cmd_View_Sgt_Dat, 0, 2);
  g->addWidget(new QLabel(QStringLiteral("电力曲线"), Frame_Curves), 1, 0);
  g->addWidget(Text4, 1, 1);
  g->addWidget(Cmd_View_Pow_Dat, 1, 2);
  return Frame_Curves;
}

// The base frame takes 3 parts and the right column 4 parts of the width. connect_records must run
// after build_query_frame and build_curve_frame, because it wires the library boxes, lists and
// review buttons those create.
void SysEffiAnalysis::build_ui() {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setSpacing(6);
  outer->addWidget(build_base_frame(), 3);

  auto* right = new QVBoxLayout();
  right->setSpacing(4);
  right->addWidget(build_effi_frame());
  right->addWidget(build_xl_tab());
  right->addWidget(build_query_frame());
  right->addWidget(build_curve_frame());
  auto* buttons = new QHBoxLayout();
  auto button = [this, buttons](QPushButton*& b, const char* name, const char* caption) {
    b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromUtf8(name));
    buttons->addWidget(b);
  };
  button(Cmd_Calc, "Cmd_Calc", "计算");
  button(Cmd_View, "Cmd_View", "预览");
  button(Cmd_Prnt, "Cmd_Prnt", "打印");
  button(Cmd_Save, "Cmd_Save", "保存");
  button(Cmd_Stat, "Cmd_Stat", "效率统计");
  button(Cmd_Exit, "Cmd_Exit", "退出");
  right->addLayout(buttons);
  right->addStretch(1);
  outer->addLayout(right, 4);

  connect(Cmd_Calc, &QPushButton::clicked, this, [this] { Cmd_Calc_Click(); });
  connect(Cmd_Save, &QPushButton::clicked, this, [this] { Cmd_Save_Click(); });
  connect(Cmd_Stat, &QPushButton::clicked, this, [this] { Cmd_Stat_Click(); });
  connect(Cmd_Exit, &QPushButton::clicked, this, [this] { Cmd_Exit_Click(); });
  connect(Cmd_View, &QPushButton::clicked, this, [this] { Cmd_View_Click(); });
  connect(Cmd_Prnt, &QPushButton::clicked, this, [this] { Cmd_Prnt_Click(); });
  connect_records();

  // Tab order: the boxes in their order, then box 2's list, then the results frame.
  QWidget* prev = nullptr;
  // `prev` is captured by reference, so each call links the previous widget to the new one and the
  // Tab order equals the call order.
  auto chain = [&prev](QWidget* w) {
    if (prev) QWidget::setTabOrder(prev, w);
    prev = w;
  };
  // The model list stands at box 2's place, position 51, between the kTabOrder boxes and boxes
  // 31..46, matching tab_position.
  for (int i : kTabOrder) chain(Text1[static_cast<std::size_t>(i)]);
  chain(Comb_CyjMode);
  for (int i = 31; i <= 46; ++i) chain(Text1[static_cast<std::size_t>(i)]);
  resize(1060, 660);
}

// Setting Text3, Text8 and Text4 fires their textChanged handlers, which are already connected, so
// the library checks and the well list run from here.
void SysEffiAnalysis::Form_Load() {
  const ProgramFolder& prog = main_.program_folder();
  st.Effi_File = gt_ym_path(prog);
  st.Sgt_File = prog.sys() / "Sgt.dat";
  st.Dnt_File = prog.sys() / "Dnt.dat";
  Text3->setText(qs(path_text(st.Effi_File)));
  Text8->setText(qs(path_text(st.Sgt_File)));
  Text4->setText(qs(path_text(st.Dnt_File)));
  // A default library that is there but no library (a FIFO, a folder, not whole records) is
  // said; the window lists nothing from it.
  if (const std::string why = opening_library_refusal(st.Effi_File, kGtYmRecordSize); !why.empty())
    services().messages->show(why, kBadFormatTitle);
  Get_Cyj_Mode_to_comb_cyjmode();
  // The load ends with no edit marked.
  st.Edit_Flag = false;
}

// Boxes whose text already matches are not set again, so their cursor stays put; setText raises no
// textEdited, so mirroring never writes back into st.
void SysEffiAnalysis::sync_to_widgets() {
  for (int i = 0; i < kEffiBoxCount; ++i) {
    const QString t = qs(st.Text1[static_cast<std::size_t>(i)]);
    if (Text1[static_cast<std::size_t>(i)]->text() != t) Text1[static_cast<std::size_t>(i)]->setText(t);
  }
}

// The main window's test boxes go into the core hand-over together with the arrays.
void SysEffiAnalysis::sh_ow(SampleArray& uus1, SampleArray& iis1, SampleArray& pps1, SampleArray& qqs1,
                            SampleArray& sss1, SampleArray& ggs1, std::int16_t& gt_num1, std::int16_t& iu_num1,
                            std::int16_t& cs_fs1, std::int16_t& /*tx_main1*/, std::int16_t& read_sgt_dnt_org1) {
  effi_hand_over(st, uus1, iis1, pps1, qqs1, sss1, ggs1, gt_num1, iu_num1, cs_fs1, read_sgt_dnt_org1, main_.test().Text1,
                 main_.test().Text3);
  // Nothing carried (no record of the well, or a library that cannot be read) leaves the
  // handed-over boxes as they are: the hand-over goes on whatever the library holds.
  if (st.gt_num >= kMinStrokePoints || st.iu_num >= kMinStrokePoints) std::ignore = carry_forward_base_data(st, st.Effi_File);
  // Boxes are mirrored whether or not base data was carried forward.
  sync_to_widgets();
}

void SysEffiAnalysis::Cmd_Calc_Click() { calculate(); }

// The main window's boxes go into its test state first, because the core reads main_.test().Text1.
// The main window is mirrored only when the core handed values back to it. Returns false when the
// core refused the calculation.
bool SysEffiAnalysis::calculate() {
  main_.sync_from_widgets();
  EffiCalcOutcome out = wb::Cmd_Calc_Click(st, main_.test().Text1);
  sync_to_widgets();
  if (out.handed_back) main_.sync_to_widgets();
  if (!out.message.empty()) services().messages->show(out.message, "", MsgButtons::Ok, MsgIcon::None);
  return !out.refused;
}

void SysEffiAnalysis::Cmd_Exit_Click() { close(); }

void SysEffiAnalysis::Cmd_Stat_Click() {
  if (sys_effi_assemble_opener()) sys_effi_assemble_opener()();
}

// The choice goes into box 2 through st; mirroring fires Text1_Change, which sets the same text
// back into the list.
void SysEffiAnalysis::Comb_CyjMode_Click() {
  st.Text1[effi_box::kCyjModel] = Comb_CyjMode->currentText().toStdString();
  sync_to_widgets();
}

// The core function of the same name supplies the models; the edit text is put back from box 2,
// since filling the list could otherwise show another model.
void SysEffiAnalysis::Get_Cyj_Mode_to_comb_cyjmode() {
  for (const std::string& m : wb::Get_Cyj_Mode_to_comb_cyjmode(main_.program_folder())) Comb_CyjMode->addItem(qs(m));
  Comb_CyjMode->setEditText(Text1[effi_box::kCyjModel]->text());  // filling the list chooses no model
}

// Runs on each opening of the list through ModelCombo::showPopup; clear() also empties the edit
// text, which is then restored from box 2.
void SysEffiAnalysis::Comb_CyjMode_DropDown() {
  Comb_CyjMode->clear();
  for (const std::string& m : wb::Comb_CyjMode_DropDown(main_.program_folder())) Comb_CyjMode->addItem(qs(m));
  Comb_CyjMode->setEditText(Text1[effi_box::kCyjModel]->text());
}

// The core decides on the typed key; when it returns true the list's text is emptied.
void SysEffiAnalysis::Comb_CyjMode_KeyPress(int key_ascii) {
  if (wb::Comb_CyjMode_KeyPress(main_.program_folder(), key_ascii, *services().messages, *services().shell))
    Comb_CyjMode->setEditText(QString());
}

// Only box 2 drives the model list, whatever source changed the box.
void SysEffiAnalysis::Text1_Change(int i) {
  if (i == effi_box::kCyjModel) Comb_CyjMode->setEditText(Text1[effi_box::kCyjModel]->text());
}

void SysEffiAnalysis::set_colours(int i, const QColor& back, const QColor& text) {
  paint_box(Text1[static_cast<std::size_t>(i)], back, text);
}

void SysEffiAnalysis::Text1_GotFocus(int i) { set_colours(i, kFocusBack, kFocusText); }

// Every box turns light grey on leaving, including the orange ones. The main boxes are pulled in
// first, because effi_box_left reads the main test's Text3; the main window is mirrored only when
// the curves were rescaled.
void SysEffiAnalysis::Text1_LostFocus(int i) {
  set_colours(i, kGrey, QColor(0, 0, 0));
  main_.sync_from_widgets();
  if (effi_box_left(st, i, main_.test().Text3) == BoxLeft::Rescaled) main_.sync_to_widgets();
  sync_to_widgets();
}

// Down from box 3 (position 1) targets position 2, which is box 1. Up from box 31 (position 52)
// targets 51, box 2, which cannot take the focus, so the focus stays where it is.
void SysEffiAnalysis::move_focus(int i, int step) {
  const int t = tab_position(i) + step;
  int target = 0;
  for (int j = 0; j < kEffiBoxCount; ++j) {
    if (tab_position(j) == t) {
      target = j;
      break;
    }
  }
  QLineEdit* e = Text1[static_cast<std::size_t>(target)];
  // A box that cannot take the focus (box 2 under its list) leaves it where it is.
  if (e->isVisible() && e->isEnabled() && e->focusPolicy() != Qt::NoFocus) e->setFocus(Qt::OtherFocusReason);
}

// Any key other than Up or Down marks the boxes edited, Enter included, since eventFilter calls
// this before the Enter step; Tab never reaches here.
void SysEffiAnalysis::Text1_KeyDown(int i, int key) {
  if (key == Qt::Key_Up) move_focus(i, -1);
  else if (key == Qt::Key_Down) move_focus(i, +1);
  else st.Edit_Flag = true;
}

void SysEffiAnalysis::Text1_KeyPress(int i, int key_ascii) {
  if (key_ascii == kEnter) move_focus(i, +1);
}

// A Text7 key release loads the numbered record and is still passed on; auto-repeat releases are
// skipped, so holding a key does not reload each time.
bool SysEffiAnalysis::eventFilter(QObject* obj, QEvent* ev) {
  if (obj == Text7 && ev->type() == QEvent::KeyRelease) {
    if (!static_cast<QKeyEvent*>(ev)->isAutoRepeat()) Text7_KeyUp();
    return QWidget::eventFilter(obj, ev);
  }
  // Printable keys in the model list go to the core and are consumed, so they are never typed into
  // the list. Return, Enter, keys without text and Ctrl chords pass through.
  if (Comb_CyjMode && obj == Comb_CyjMode->lineEdit() && ev->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(ev);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return false;
    if (k->text().isEmpty() || (k->modifiers() & Qt::ControlModifier)) return false;  // movement keys
    Comb_CyjMode_KeyPress(k->text().at(0).unicode());
    return true;
  }
  // Finds which box the event belongs to; events of any other watched object go to the base
  // filter.
  int i = -1;
  for (int k = 0; k < kEffiBoxCount; ++k)
    if (obj == Text1[static_cast<std::size_t>(k)]) i = k;
  if (i < 0) return QWidget::eventFilter(obj, ev);
  switch (ev->type()) {
    case QEvent::FocusIn:
      Text1_GotFocus(i);
      break;
    case QEvent::FocusOut: {
      // Switching to another window or opening a menu does not leave the box.
      const Qt::FocusReason r = static_cast<QFocusEvent*>(ev)->reason();
      if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) Text1_LostFocus(i);
      break;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(ev)->key();
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) break;  // focus keys of the window
      Text1_KeyDown(i, key);
      // Up and Down are consumed so the line edit does not act on them; Enter is consumed after
      // moving on.
      if (key == Qt::Key_Up || key == Qt::Key_Down) return true;
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Text1_KeyPress(i, kEnter);
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(obj, ev);
}

// Only EditedSave::Failed keeps the window open; NotEdited, Discarded and Saved all close it.
void SysEffiAnalysis::closeEvent(QCloseEvent* e) {
  // Asked also when the program ends: the main window closes this window first.
  // A wanted save that did not go through keeps the window, and the edits, open (the library
  // has said why).
  if (offer_save_edited() == EditedSave::Failed) {
    e->ignore();
    return;
  }
  e->accept();
}

// Each call of the factory makes a new window with no parent, tied to the given main window link.
void register_sys_effi_analysis() {
  analysis_windows()[AnalysisWindow::Efficiency] = [](MainWindowLink& main) -> QWidget* {
    return new SysEffiAnalysis(main);
  };
}

}  // namespace wb
