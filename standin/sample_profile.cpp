// The sample profile of the demo: made up from end to end, shaped so that every demo form has
// something to show (entries to add through a dialog or in place, ongoing entries, a control that
// takes only real typing, other people's sections).
#include <nlohmann/json.hpp>

#include "forms.h"

namespace standin {

namespace {

const char *const SAMPLE_PROFILE = R"JSON({
  "name": "林示例", "gender": "女", "birth": "2002-03-15", "phone": "13800138000",
  "email": "lin.sample@example.com", "wechat": "lin_sample", "qq": "10001", "idcard": "110101200203150027",
  "city": "浙江省/杭州市", "native_place": "江苏省/苏州市", "political": "共青团员",
  "expected_city": "广东省/深圳市", "graduation": "2026-06",
  "education": [
    {"school": "浙江大学", "major": "计算机科学与技术", "degree": "本科", "start": "2020-09", "end": "2024-06"},
    {"school": "复旦大学", "major": "软件工程", "degree": "硕士", "start": "2024-09", "end": "至今"}
  ],
  "internships": [
    {"company": "星海科技", "role": "前端开发实习生", "start": "2023-07-03", "end": "2023-09-29"},
    {"company": "青禾数据", "role": "数据分析实习生", "start": "2025-03-03", "end": "至今"}
  ],
  "projects": [{"name": "校园二手平台"}, {"name": "课程管理系统"}, {"name": "智能排课助手"}],
  "english": [{"type": "CET-6", "score": "560"}],
  "emergency": [{"name": "林家长", "relation": "母亲", "phone": "13900139000"}],
  "references": [{"name": "王老师", "relation": "导师"}]
})JSON";

}  // namespace

std::string sample_profile_button() {
    const std::string profile = nlohmann::json::parse(SAMPLE_PROFILE).dump();
    // In the site's bar, so that the page below keeps its layout.
    return R"(<button id="demo-profile-load" title="虚构的示例档案（林示例：浙江大学本科、复旦大学硕士在读、两段实习……），)"
           R"(只为试用“一键填写”；载入会替换本机现有的投递档案。然后打开一个岗位，点“立即网申”，再点左下角的“一键填写”。">)"
           R"(载入示例档案（演示数据）</button>
<script>
document.getElementById('demo-profile-load').addEventListener('click', () => {
  bridge({ action: 'profile-save', data: JSON.stringify()" +
           profile + R"() });
});
window.addEventListener('load', () => reportControls(['demo-profile-load']));
</script>
)";
}

}  // namespace standin
