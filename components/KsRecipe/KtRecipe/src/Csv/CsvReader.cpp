// The CSV row reader and the typed field reads.
#include "kest/KsRecipe/Csv/CsvReader.hpp"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include "kest/KsRecipe/RecipeStatus.hpp"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kest {
namespace KsRecipe {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The text up to its first NUL.
const char* cText(const CsvField& f) { return f.text.data() ? f.text.data() : ""; }

bool onlySpaceFollows(const char* end) {
  while (*end && isSpace(*end)) ++end;
  return *end == 0;
}

Status fail(const CsvField& f, const CsvReaderOptions& o, CsvValidationEvent::Enum kind, int32_t status) {
  if (o.listener) o.listener->onError(f.line, f.column, kind, cText(f));
  return status;
}

}  // namespace

Status csvReadInt32(const CsvField& f, const CsvReaderOptions& o, long* value) {
  const char* text = cText(f);
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || !onlySpaceFollows(end))
    return fail(f, o, CsvValidationEvent::InvalidSignedInteger, RecipeCode::WRN_CSV_INT32);
  if (value) *value = v;
  return 0;
}

Status csvReadUInt32(const CsvField& f, const CsvReaderOptions& o, unsigned long* value) {
  const char* text = cText(f);
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (end == text || !onlySpaceFollows(end))
    return fail(f, o, CsvValidationEvent::InvalidUnsignedInteger, RecipeCode::WRN_CSV_UINT32);
  if (value) *value = v;
  return 0;
}

Status csvReadBoolean(const CsvField& f, const CsvReaderOptions& o, bool* value) {
  const char* text = cText(f);
  while (*text && isSpace(*text)) ++text;
  switch (*text) {
    case '0': case 'F': case 'N': case 'f': case 'n':
      if (value) *value = false;
      return 0;
    case '1': case 'T': case 'Y': case 't': case 'y':
      if (value) *value = true;
      return 0;
    default:
      return fail(f, o, CsvValidationEvent::InvalidBoolean, RecipeCode::WRN_CSV_BOOL);
  }
}

Status csvReadFloat64(const CsvField& f, const CsvReaderOptions& o, double* value) {
  // The text up to its first NUL, copied in one pass with its first decimal mark as '.'.
  const char* text = cText(f);
  char buffer[128];
  bool marked = o.decimalMark == '.';
  size_t i = 0;
  for (; i < 127 && text[i] != '\0'; ++i) {
    char c = text[i];
    if (!marked && c == o.decimalMark) {
      c = '.';
      marked = true;
    }
    buffer[i] = c;
  }
  if (i == 127) return fail(f, o, CsvValidationEvent::FloatTooLong, RecipeCode::WRN_CSV_FLOAT);
  buffer[i] = '\0';
  const char* number = buffer;
  char* end = nullptr;
  const double v = std::strtod(number, &end);
  if (end == number || !onlySpaceFollows(end)) return fail(f, o, CsvValidationEvent::InvalidFloat, RecipeCode::WRN_CSV_FLOAT);
  if (value) *value = v;
  return 0;
}

CsvReader::CsvReader(Storage::IInStream& stream, CsvReaderOptions options) : stream_(stream), options_(options) {
  special_[static_cast<unsigned char>(options_.columnSeparator)] = true;
  special_[static_cast<unsigned char>('"')] = true;
  special_[static_cast<unsigned char>('\r')] = true;
  special_[static_cast<unsigned char>('\n')] = true;
}

void CsvReader::keepRows(size_t expectedBytes) {
  keep_ = true;
  row_.reserve(expectedBytes);
  columns_.reserve(expectedBytes / 6);
}

CsvField CsvReader::field(size_t i) const {
  CsvField f;
  if (i >= fieldCount()) {
    f.text = llvm::StringRef("", 0);
    f.line = rowLine();
    f.column = static_cast<unsigned long>(i);
    return f;
  }
  const Column& c = columns_[columnBase_ + i];
  f.text = llvm::StringRef(row_.data() + c.start, c.length);
  f.line = c.line;
  f.column = static_cast<unsigned long>(i);
  return f;
}

void CsvReader::startRow_() {
  if (!keep_) row_.clear();
  rowBase_ = row_.size();
  if (!keep_) columns_.clear();
  columnBase_ = columns_.size();
  fieldStart_ = static_cast<uint32_t>(rowBase_);
  fieldLine_ = line_;
  rowStartLine_ = line_;
  hasPrevious_ = false;
  previousClosedQuote_ = false;
  overflow_ = false;
  state_ = Field;
}

bool CsvReader::finishRow_() {
  if (!overflow_) return true;
  row_.shrink(rowBase_);
  columns_.resize(columnBase_);
  if (options_.listener) options_.listener->onError(rowStartLine_, 0, CsvValidationEvent::RowTooLong, "");
  return false;
}

bool CsvReader::nextRow() {
  if (state_ == End) return false;
  if (state_ == Initial) {
    line_ = 1;
    startRow_();
  } else if (state_ == RowComplete) {
    startRow_();
  }
  const char sep = options_.columnSeparator;
  // The end of a run of plain text: the first special byte at or after q, or end.
#if defined(__SSE2__)
  // Sixteen bytes a step while that many are left; the byte table for the last ones.
  const __m128i vSep = _mm_set1_epi8(sep), vQuote = _mm_set1_epi8('"');
  const __m128i vCr = _mm_set1_epi8('\r'), vLf = _mm_set1_epi8('\n');
#endif
  auto plainEnd = [&](const char* q, const char* end) {
#if defined(__SSE2__)
    while (end - q >= 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, vSep), _mm_cmpeq_epi8(b, vQuote)),
                                       _mm_or_si128(_mm_cmpeq_epi8(b, vCr), _mm_cmpeq_epi8(b, vLf)));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
      if (mask != 0) return q + __builtin_ctz(mask);
      q += 16;
    }
#endif
    while (q < end && !special_[static_cast<unsigned char>(*q)]) ++q;
    return q;
  };
  for (;;) {
    if (remaining_ == 0) {
      const void* block = nullptr;
      unsigned long size = 0;
      if (stream_.read(&block, &size) || block == nullptr || size == 0) {
        endField_();
        state_ = End;
        if (!finishRow_()) return false;
        if (fieldCount() == 1 && columns_[columnBase_].length == 0) {
          row_.shrink(rowBase_);
          columns_.resize(columnBase_);
          return false;
        }
        return true;
      }
      chunk_ = static_cast<const char*>(block);
      remaining_ = size;
    }
    const char* p = chunk_;
    const char* const end = chunk_ + remaining_;
    bool rowDone = false;
    while (p < end && !rowDone) {
      if (state_ == Quoted) {
        const char* q = p;
        while (q < end && *q != '"' && *q != '\n') ++q;
        append_(p, static_cast<size_t>(q - p));
        if (q == end) {
          p = q;
          break;
        }
        if (*q == '\n') {
          append_(q, 1);
          ++line_;
          previous_ = '\n';
          hasPrevious_ = true;
          previousClosedQuote_ = false;
        } else {
          state_ = Field;
          previous_ = '"';
          hasPrevious_ = true;
          previousClosedQuote_ = true;
        }
        p = q + 1;
        continue;
      }
      const char* q = plainEnd(p, end);
      if (q > p) {
        append_(p, static_cast<size_t>(q - p), end);
        previous_ = q[-1];
        hasPrevious_ = true;
        previousClosedQuote_ = false;
      }
      if (q == end) {
        p = q;
        break;
      }
      const char c = *q;
      p = q + 1;
      if (c == sep) {
        endField_();
      } else if (c == '"') {
        if (hasPrevious_ && previousClosedQuote_) append_("\"", 1);
        state_ = Quoted;
        previousClosedQuote_ = false;
      } else if (c == '\r') {
        previous_ = '\r';
        hasPrevious_ = true;
        previousClosedQuote_ = false;
      } else {  // LF
        const bool afterCr = hasPrevious_ && previous_ == '\r';
        ++line_;
        if (afterCr) {
          endField_();
          state_ = RowComplete;
          rowDone = true;
        } else {
          previous_ = '\n';
          hasPrevious_ = true;
          previousClosedQuote_ = false;
        }
      }
    }
    remaining_ = static_cast<size_t>(end - p);
    chunk_ = p;
    if (rowDone) {
      if (finishRow_()) return true;
      startRow_();
    }
  }
}

}  // namespace KsRecipe
}  // namespace kest
