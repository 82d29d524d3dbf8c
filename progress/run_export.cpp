/*
 * Writes runs as CSV or JSON text in pieces: the caller joins exportStart, one exportRecord for
 * each run and exportEnd. No state is kept between these calls, so the caller has to pass first
 * and any to match what it has written. The header and the records both walk runColumns, which
 * keeps CSV names and values in step, and fieldText picks the form of a value by the type of its
 * field.
 */
#include "progress/run_export.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <variant>

namespace keylark {
namespace {

template <typename Number>
std::string shortestText(Number value, ExportFormat format) {
    // JSON has no literal for NaN or an infinity, so these are settled before to_chars; CSV gets
    // them as words.
    if (!std::isfinite(value)) {
        if (format == ExportFormat::Json) return "null";
        return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    }
    // Without a precision, to_chars gives the shortest text that reads back as the same Number. A
    // float 0.1f thus stays 0.1, where widening it to double first would give 0.10000000149011612.
    // It writes no terminating null, so the string is built from the two pointers.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The length of the UTF-8 sequence at text[i], or 0 when the bytes there are
// not one (overlong forms, surrogates and values above U+10FFFF included).
std::size_t utf8Length(std::string_view text, std::size_t i) {
    // Past the end this reads as 0, which is no continuation byte, so a sequence cut off by the
    // end of the text yields 0 without an access out of bounds.
    const auto byte = [&](std::size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u; };
    const unsigned lead = byte(i);
    const auto continuation = [&](std::size_t at, unsigned low = 0x80, unsigned high = 0xBF) {
        return byte(at) >= low && byte(at) <= high;
    };
    if (lead < 0x80) return 1;
    // Leads 0xC0 and 0xC1 could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // Only the second byte's range depends on the lead: after E0 a byte below A0 would be
        // overlong, after ED one above 9F would be a surrogate.
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(i + 1, low, high) && continuation(i + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(i + 1, low, high) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    return 0;
}

// The text of one field, ready for the format.
std::string fieldText(const StoredRun& run, const RunField& field, ExportFormat format) {
    struct Text {
        const StoredRun& run;
        ExportFormat format;
        std::string operator()(std::int64_t StoredRun::*member) const { return std::to_string(run.*member); }
        std::string operator()(std::optional<std::int64_t> StoredRun::*member) const {
            if (run.*member) return std::to_string(*(run.*member));
            return format == ExportFormat::Csv ? "" : "null";
        }
        std::string operator()(double StoredRun::*member) const { return exactNumber(run.*member, format); }
        std::string operator()(float StoredRun::*member) const { return exactNumber(run.*member, format); }
        std::string operator()(std::string StoredRun::*member) const {
            return format == ExportFormat::Csv ? csvField(run.*member) : jsonString(run.*member);
        }
    };
    // The member pointer's type selects the overload, so a new type in RunField does not compile
    // until Text handles it.
    return std::visit(Text{run, format}, field);
}

}  // namespace

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        // Doubles the quote: a"b comes out as "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string jsonString(std::string_view text) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8Length(text, i);
        if (length == 0) {
            // Skips one byte only, so that valid text after it survives: E2 41 becomes U+FFFD and
            // then A.
            quoted += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (byte == '"' || byte == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(byte);
        } else if (byte == '\n') {
            quoted += "\\n";
        } else if (byte == '\r') {
            quoted += "\\r";
        } else if (byte == '\t') {
            quoted += "\\t";
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted.append(text.substr(i, length));
        }
        i += length;
    }
    return quoted + "\"";
}

std::string exactNumber(float value, ExportFormat format) { return shortestText(value, format); }
std::string exactNumber(double value, ExportFormat format) { return shortestText(value, format); }

std::string exportStart(ExportFormat format) {
    if (format == ExportFormat::Json) return "[";
    std::string header;
    // The names go in without csvField, so a column name must hold no comma, quote or line break.
    for (const RunColumn& column : runColumns)
        header += std::string(header.empty() ? "" : ",") + std::string(column.name);
    return header + "\n";
}

std::string exportRecord(ExportFormat format, const StoredRun& run, bool first) {
    const bool csv = format == ExportFormat::Csv;
    // The comma goes before a record, not after it, so the last one leaves none trailing.
    std::string record = csv ? "" : first ? "\n{" : ",\n{";
    for (const RunColumn& column : runColumns) {
        // Comparing addresses finds the first column only because the loop takes references; a
        // copy would never match.
        if (&column != &runColumns.front()) record += ',';
        if (!csv) record += "\"" + std::string(column.name) + "\":";
        record += fieldText(run, column.field, format);
    }
    if (csv) return record + "\n";
    // The per-key counts and confusions, where the run was read with them:
    // "keys":{"a":[asked,missed],...}, "confusions":[["t","r",3],...].
    if (!run.keyRows.empty() || !run.confusionRows.empty()) {
        record += ",\"keys\":{";
        for (const StoredRun::KeyRow& key : run.keyRows) {
            if (&key != &run.keyRows.front()) record += ',';
            record += jsonString(std::string(1, key.expected)) + ":[" + std::to_string(key.asked) + "," +
                std::to_string(key.missed) + "]";
        }
        record += "},\"confusions\":[";
        for (const StoredRun::ConfusionRow& confusion : run.confusionRows) {
            if (&confusion != &run.confusionRows.front()) record += ',';
            record += "[" + jsonString(std::string(1, confusion.expected)) + "," +
                jsonString(std::string(1, confusion.typed)) + "," + std::to_string(confusion.count) + "]";
        }
        record += "]";
    }
    return record + "}";
}

std::string exportEnd(ExportFormat format, bool any) {
    if (format == ExportFormat::Csv) return "";
    // With no records this closes to [] on one line; otherwise the last record still lacks its
    // line break.
    return any ? "\n]\n" : "]\n";
}

}  // namespace keylark
