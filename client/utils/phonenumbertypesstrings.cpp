/*
 * Gives the word for a phone number type in the current UI language, from a table with one row of
 * texts per language code. Each thread remembers the row it last used and looks again only when
 * the language's change count differs. The table is built once and never modified, so remembered
 * rows and the literals they point to stay valid for the life of the program.
 */
#include "pluginutils/phonenumbertypesstrings.h"

#include <map>
#include <string>

#include "client/host/uilanguage.h"

// The client's common strings for number types in its UI languages: work, mobile, home, fax,
// pager, and the generic type, which is also what a list shows for a caller known only by a number.
namespace {

// The table fills these fields by position, so their order must match every row. All have the same
// type: swapping two would still compile and would show, say, the fax word for a pager.
struct TypeTexts {
    const wchar_t* work;
    const wchar_t* mobile;
    const wchar_t* home;
    const wchar_t* fax;
    const wchar_t* pager;
    const wchar_t* unknown;
};

// Built on the first call; initialisation of a local static is thread-safe. The "EN" row must
// stay, because the fallback fetches it with at(), which throws if it is missing. Keys match whole
// codes: "PT-BR" and "PT-PT" have rows but a plain "PT" does not, so it would read English.
const std::map<std::wstring, TypeTexts>& typeTexts() {
    static const std::map<std::wstring, TypeTexts> kTexts = {
        {L"AR", {L"العمل", L"الجوال", L"المنزل", L"الفاكس", L"جهاز النداء", L"غير معروف"}},
        {L"BG", {L"Служебен", L"Мобилен", L"Домашен", L"Факс", L"Пейджър", L"Неизвестно"}},
        {L"CA", {L"Feina", L"Mòbil", L"Casa", L"Fax", L"Cercapersones", L"Desconegut"}},
        {L"CS", {L"Práce", L"Mobil", L"Domů", L"Fax", L"Pager", L"Neznámý"}},
        {L"DA", {L"Arbejde", L"Mobil", L"Hjem", L"Fax", L"Personsøger", L"Ukendt"}},
        {L"DE", {L"Geschäftlich", L"Mobil", L"Privat", L"Fax", L"Pager", L"Unbekannt"}},
        {L"EL", {L"Εργασία", L"Κινητό", L"Οικία", L"Φαξ", L"Βομβητής", L"Άγνωστο"}},
        {L"EN", {L"Work", L"Mobile", L"Home", L"Fax", L"Pager", L"Unknown"}},
        {L"ES", {L"Trabajo", L"Móvil", L"Casa", L"Fax", L"Buscapersonas", L"Desconocido"}},
        {L"FI", {L"Työ", L"Matkapuhelin", L"Koti", L"Faksi", L"Hakulaite", L"Tuntematon"}},
        {L"FR", {L"Bureau", L"Mobile", L"Domicile", L"Télécopie", L"Radiomessagerie", L"Inconnu"}},
        {L"HE", {L"עבודה", L"נייד", L"בית", L"פקס", L"זימונית", L"לא ידוע"}},
        {L"HR", {L"Posao", L"Mobitel", L"Kuća", L"Faks", L"Dojavljivač", L"Nepoznato"}},
        {L"HU", {L"Munkahelyi", L"Mobil", L"Otthoni", L"Fax", L"Személyhívó", L"Ismeretlen"}},
        {L"IT", {L"Ufficio", L"Cellulare", L"Casa", L"Fax", L"Cercapersone", L"Sconosciuto"}},
        {L"JP", {L"勤務先", L"携帯", L"自宅", L"FAX", L"ポケットベル", L"不明"}},
        {L"KO", {L"직장", L"휴대폰", L"집", L"팩스", L"호출기", L"알 수 없음"}},
        {L"NB", {L"Arbeid", L"Mobil", L"Hjem", L"Faks", L"Personsøker", L"Ukjent"}},
        {L"NL", {L"Werk", L"Mobiel", L"Thuis", L"Fax", L"Pieper", L"Onbekend"}},
        {L"PL", {L"Praca", L"Komórka", L"Dom", L"Faks", L"Pager", L"Nieznany"}},
        {L"PT-BR", {L"Trabalho", L"Celular", L"Residencial", L"Fax", L"Pager", L"Desconhecido"}},
        {L"PT-PT", {L"Emprego", L"Telemóvel", L"Casa", L"Fax", L"Pager", L"Desconhecido"}},
        {L"RO", {L"Serviciu", L"Mobil", L"Acasă", L"Fax", L"Pager", L"Necunoscut"}},
        {L"RU", {L"Рабочий", L"Мобильный", L"Домашний", L"Факс", L"Пейджер", L"Неизвестно"}},
        {L"SK", {L"Práca", L"Mobil", L"Domov", L"Fax", L"Pager", L"Neznámy"}},
        {L"SL", {L"Služba", L"Mobilni", L"Doma", L"Faks", L"Pozivnik", L"Neznano"}},
        {L"SR", {L"Posao", L"Mobilni", L"Kuća", L"Faks", L"Pejdžer", L"Nepoznato"}},
        {L"SV", {L"Arbete", L"Mobil", L"Hem", L"Fax", L"Personsökare", L"Okänd"}},
        {L"TH", {L"ที่ทำงาน", L"มือถือ", L"บ้าน", L"แฟกซ์", L"เพจเจอร์", L"ไม่รู้จัก"}},
        {L"TR", {L"İş", L"Cep", L"Ev", L"Faks", L"Çağrı cihazı", L"Bilinmiyor"}},
        {L"ZH-CN", {L"工作", L"手机", L"住宅", L"传真", L"寻呼机", L"未知"}},
        {L"ZH-TW", {L"公司", L"行動電話", L"住家", L"傳真", L"呼叫器", L"未知"}},
    };
    return kTexts;
}

}  // namespace

// A language the client has no strings for reads English.
std::wstring PhoneNumberTypesStrings::GetPhoneTypeString(VarnelUnified::PhoneNumberType type) {
    using VarnelUnified::PhoneNumberType;
    // Each thread finds the language's texts again only when the language has been set since.
    thread_local const TypeTexts* texts = nullptr;
    thread_local std::uint64_t seen = 0;
    // The null test forces a lookup on a thread's first call, even if the count is still 0 and
    // equals seen. The count is read before the language, so a change that raises it after this
    // read is noticed on the next call.
    if (const std::uint64_t changes = client::uiLanguageChanges(); !texts || changes != seen) {
        seen = changes;
        const auto& all = typeTexts();
        auto it = all.find(client::uiLanguage());
        texts = it != all.end() ? &it->second : &all.at(L"EN");
    }
    const TypeTexts& t = *texts;
    switch (type) {
    case PhoneNumberType::Work: return t.work;
    case PhoneNumberType::Mobile: return t.mobile;
    case PhoneNumberType::Home: return t.home;
    case PhoneNumberType::Fax: return t.fax;
    case PhoneNumberType::Pager: return t.pager;
    // Other shares the generic word with Unknown, unlike the client's own call menu, which labels
    // it "Other". The return after the switch also covers values outside the enum.
    case PhoneNumberType::Unknown:
    case PhoneNumberType::Other: break;
    }
    return t.unknown;
}
