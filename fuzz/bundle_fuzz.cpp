// Fuzzes the toolkit's resource parsing: the bytes as a layout bundle (then the model built from
// it), as an overlay laid over a small bundle, as a string table, and as attribute values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/lum/bundleparser.h"
#include "client/lum/resourcemodel.h"
#include "orlimutils/stringutils.h"

namespace {

const char kBase[] = R"(<lum version="20181218"><pic><L1 class="clr" Color="#FF0000"/></pic><frame/>
<wnd><L10 class="manage" Rect="0,0,100,50"><L11 class="static" ID="12" Rect="0,0,10,10" Text="a"/></L10></wnd></lum>)";

using namespace client::lum;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    ParseResult bundle = parseDocument(bytes, DocumentKind::Bundle);
    if (bundle.document) {
        std::string error;
        auto model = ResourceModel::fromBundle(nullptr, std::move(*bundle.document), &error);
        if (model)
            for (const Entry* e : model->order()) (void)e->find(attr::Text);
    }

    ParseResult overlay = parseDocument(bytes, DocumentKind::Overlay);
    if (overlay.document) {
        ParseResult base = parseDocument(kBase, DocumentKind::Bundle);
        if (auto model = ResourceModel::fromBundle(nullptr, std::move(*base.document), nullptr)) {
            model->apply(*overlay.document, L"fuzz");
            if (const Entry* e = model->find(11)) (void)e->rect;
        }
    }

    (void)parseStringTable(bytes, nullptr);

    std::wstring wide = orlim::toWideString(bytes);
    (void)percentDecode(wide);
    (void)parseNumber(wide);
    (void)parseQuad(wide);
    (void)parseColor(wide);
    (void)parseFont(wide);
    (void)parsePicture(wide);
    return 0;
}
