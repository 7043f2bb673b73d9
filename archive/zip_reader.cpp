// Reading an archive with libzip.
#include "archive/zip_reader.h"

namespace archive {

std::string_view memberFileName(std::string_view stored) {
    const std::size_t slash = stored.find_last_of("/\\");
    return slash == std::string_view::npos ? stored : stored.substr(slash + 1);
}

std::optional<std::string> memberUniqueName(std::string_view stored) {
    const std::string_view base = memberFileName(stored);
    if (base.empty() || base.size() > 12) return std::nullopt;
    return std::string(base);
}

namespace {

zip_t* openOrThrow(const std::string& hostPath) {
    int code = 0;
    zip_t* za = zip_open(hostPath.c_str(), ZIP_RDONLY, &code);
    if (za) return za;
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);  // with errno's reason for a system error
    ZipFailure failure{zipErrorText(&ze)};
    zip_error_fini(&ze);
    throw failure;
}

}  // namespace

ZipReader::ZipReader(const std::string& hostPath) : za_(openOrThrow(hostPath), &zip_discard) {
    members_ = static_cast<std::size_t>(zip_get_num_entries(za_.get(), 0));
}

const char* ZipReader::storedName(std::size_t index) const {
    return zip_get_name(za_.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
}

std::unique_ptr<ZipReader::MemberLines> ZipReader::lines(std::size_t index) {
    return std::make_unique<MemberLines>(za_.get(), index);
}

namespace {

zip_file_t* openMember(zip_t* za, std::size_t index) {
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0);
    if (!f) throw ZipFailure{zip_strerror(za)};
    return f;
}

}  // namespace

ZipReader::MemberLines::MemberLines(zip_t* za, std::size_t index)
    : file_(openMember(za, index), &zip_fclose), text_([f = file_.get()](char* into, std::size_t room) {
          const zip_int64_t n = zip_fread(f, into, room);
          if (n < 0) throw ZipFailure{zip_file_strerror(f)};
          return static_cast<std::size_t>(n);
      }) {}

}  // namespace archive
