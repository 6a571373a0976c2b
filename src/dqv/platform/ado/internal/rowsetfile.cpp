/*
 * Turns a rowset into XML text and such text back into a rowset. `Writer` builds the document in
 * memory: its constructor lays down the schema and settles an attribute name for each column,
 * `AddRow` then uses those names, and `Text` prints the result. `Reader` goes the other way and
 * also needs the columns first, since a value is parsed by its column's type. Both sides share
 * `kXmlTypes` and `kFlags`, so a change to either table changes what is written and what is
 * understood. Damage that `Reader` finds ends as a null result from `ReadRowsetXml`.
 */
#include "dqv/platform/ado/internal/rowsetfile.h"

#include <algorithm>
#include <array>
#include <pugixml.hpp>
#include <sstream>
#include <unordered_map>

#include "dqv/platform/ado/internal/columntypes.h"

namespace dqv::ado {
namespace {

// `name` goes into `dt:type` and `detail` into `rs:dbtype`, which is left out when empty. The pair
// need not be unique: adVarChar, adLongVarChar and adChar share "string" with "str", and the flags
// on the type's element tell them apart again in `ReadType`.
struct XmlType {
  DataTypeEnum type;
  std::string_view name;
  std::string_view detail{};
};

/// Searched from either side; the first match counts.
constexpr auto kXmlTypes = std::to_array<XmlType>({
    {adVarWChar, "string"},
    {adVarChar, "string", "str"},
    {adLongVarChar, "string", "str"},
    {adChar, "string", "str"},
    {adBoolean, "boolean"},
    {adTinyInt, "i1"},
    {adSmallInt, "i2"},
    {adInteger, "int"},
    {adInteger, "i4"},
    {adBigInt, "i8"},
    {adUnsignedTinyInt, "ui1"},
    {adUnsignedSmallInt, "ui2"},
    {adUnsignedInt, "ui4"},
    {adUnsignedBigInt, "ui8"},
    {adSingle, "r4"},
    {adDouble, "float"},
    {adDouble, "r8"},
    {adNumeric, "number", "numeric"},
    {adDecimal, "number", "decimal"},
    {adCurrency, "number", "currency"},
    {adCurrency, "i8", "currency"},
    {adCurrency, "fixed.14.4"},
    {adDBTimeStamp, "dateTime", "timestamp"},
    {adDate, "dateTime", "variantdate"},
    {adDBDate, "date"},
    {adDBTime, "time"},
    {adGUID, "uuid"},
    {adVarBinary, "bin.hex"},
    {adLongVarBinary, "bin.hex"},
    {adBinary, "bin.hex"},
});

struct Flag {
  const char* name;
  long bits;
  bool isOfType;  ///< It stands on the type's element, not on the column's.
};

// One set bit is enough for a flag to be written, but reading sets them all. A column with just
// adFldMayBeNull is written as `rs:nullable` and comes back with adFldIsNullable too.
constexpr auto kFlags = std::to_array<Flag>({
    {"rs:nullable", adFldIsNullable | adFldMayBeNull, false},
    {"rs:write", adFldUpdatable, false},
    {"rs:keycolumn", adFldKeyColumn, false},
    {"rs:long", adFldLong, true},
    {"rs:fixedlength", adFldFixed, true},
});

void Set(pugi::xml_node node, const char* name, std::string_view value) {
  node.append_attribute(name).set_value(value.data(), value.size());
}

// The form depends on the value and then on the column: a date has its space replaced by a T, and
// a column of bytes becomes two hex digits for each byte, so the bytes 1F A0 give "1fa0".
std::string ValueText(const _variant_t& value, const Column& column) {
  if (value.Type() == VT_BOOL) return value.Integer() != 0 ? "True" : "False";
  std::string text = PrintValue(value);
  if (value.Type() == VT_DATE) std::ranges::replace(text, ' ', 'T');
  // Bytes may hold zeros because they leave here as hex digits. Other text goes into the attribute
  // as it is, so a zero must stop the whole write.
  if (StorageOf(column.type) != VT_BYTES) {
    if (text.find('\0') != std::string::npos) throw _com_error(adErrWriteFile, "XML cannot hold a zero character.");
    return text;
  }
  std::string hex;
  // `BYTE` is unsigned, which keeps both indexes within 0 to 15. With a signed `char`, a byte from
  // 0x80 up would give a negative index.
  for (const BYTE byte : text) hex += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 0xF]};
  return hex;
}

class Writer {
 public:
  // Holds on to the rowset by reference, so the rowset must outlive the writer. The columns have
  // to be added before the first `AddRow`, because `AddValues` looks up the names that `AddColumn`
  // stores.
  explicit Writer(const Rowset& rowset) : rowset_(rowset) {
    pugi::xml_node root = document_.append_child("xml");
    Set(root, "xmlns:s", "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
    Set(root, "xmlns:dt", "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
    Set(root, "xmlns:rs", "urn:schemas-microsoft-com:rowset");
    Set(root, "xmlns:z", "#RowsetSchema");
    pugi::xml_node schema = root.append_child("s:Schema");
    Set(schema, "id", "RowsetSchema");
    pugi::xml_node row = schema.append_child("s:ElementType");
    Set(row, "name", "row");
    Set(row, "content", "eltOnly");
    Set(row, "rs:updatable", "true");
    for (const Column& column : rowset.columns) AddColumn(row.append_child("s:AttributeType"), column);
    Set(row.append_child("s:extends"), "type", "rs:rowbase");
    data_ = root.append_child("rs:data");
  }

  void AddRow(const Row& row) {
    if (row.state == RowState::Added) {
      AddValues(data_.append_child("rs:insert"), row.changes, false);
    } else if (row.state == RowState::Modified) {
      // The original row is written in full, and the second `z:row` holds just the changes. There
      // a missing attribute means "unchanged", so a change to null has to be named.
      pugi::xml_node update = data_.append_child("rs:update");
      AddValues(update.append_child("rs:original"), row.stored, false);
      AddValues(update, row.changes, true);
    } else {
      AddValues(row.state == RowState::Deleted ? data_.append_child("rs:delete") : data_, row.stored, false);
    }
  }

  std::string Text() const {
    std::ostringstream text;
    document_.save(text, "\t", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(text).str();
  }

 private:
  /// The column's own name if that can be an attribute, and is not of the form that the others get.
  std::string AttributeFor(const std::string& name) const {
    constexpr std::string_view kAllowed = "_abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string lower = ToLower(name);
    // Names are compared exactly with those already given, as XML tells `ID` from `id`. A second
    // `id` at index 1 becomes `c1`, and "Order Date" at index 2 becomes `c2`. A column really
    // called `c2` is renamed as well, or it could clash with such a made-up name.
    const bool isUsable = !lower.empty() && lower.find_first_not_of(kAllowed) == std::string::npos &&
                          !IsDigits(lower.substr(0, 1)) && !lower.starts_with("xml") &&
                          !(lower[0] == 'c' && IsDigits(lower.substr(1))) && std::ranges::count(attributes_, name) == 0;
    return isUsable ? name : 'c' + std::to_string(attributes_.size());
  }

  void AddColumn(pugi::xml_node node, const Column& column) {
    attributes_.push_back(AttributeFor(column.name.Bytes()));
    Set(node, "name", attributes_.back());
    if (attributes_.back() != column.name.Bytes()) Set(node, "rs:name", AnsiToUtf8(column.name).view());
    // The name was added just above, so the size is already this column's number, counted from 1.
    Set(node, "rs:number", std::to_string(attributes_.size()));

    const pugi::xml_node typeNode = node.append_child("s:datatype");
    const auto* found = std::ranges::find(kXmlTypes, column.type, &XmlType::type);
    // Types without an entry are written as "string". For adWChar and adLongVarWChar nothing is
    // lost if their fixed or long flag is set, as `ReadType` works them out from it.
    const XmlType& type = found != kXmlTypes.end() ? *found : kXmlTypes[0];
    Set(typeNode, "dt:type", type.name);
    if (!type.detail.empty()) Set(typeNode, "rs:dbtype", type.detail);
    Set(typeNode, "dt:maxLength", std::to_string(column.size));
    for (const Flag& flag : kFlags) {
      if ((column.attributes & flag.bits) != 0) Set(flag.isOfType ? typeNode : node, flag.name, "true");
    }
  }

  // `values` may be empty or shorter than the columns, but not longer, since its indexes are used
  // for the names and columns too. With `namesNulls`, a null is listed in `rs:forcenull` while a
  // value that is not set is still left out.
  void AddValues(pugi::xml_node parent, const Values& values, bool namesNulls) {
    const pugi::xml_node node = parent.append_child("z:row");
    std::string nulls;
    for (std::size_t column = 0; column < values.size(); ++column) {
      if (!values[column].IsEmptyOrNull()) {
        Set(node, attributes_[column].c_str(), ValueText(values[column], rowset_.columns[column]));
      } else if (namesNulls && !values[column].IsEmpty()) {
        // Names from `AttributeFor` contain no space, so the reader can split the list at spaces:
        // nulls in `a` and `c` give "a c".
        nulls += (nulls.empty() ? "" : " ") + attributes_[column];
      }
    }
    if (!nulls.empty()) Set(node, "rs:forcenull", nulls);
  }

  const Rowset& rowset_;
  pugi::xml_document document_;
  pugi::xml_node data_;
  // One name for each column, in column order. `AddColumn` is the one place that adds to it.
  std::vector<std::string> attributes_;
};

// Thrown by the reading code below to give up at once from any depth. It carries no detail,
// because the caller gets nothing but a null.
struct Damaged {};

// Tries name and detail together, then the name alone, then falls back to adVarWChar. So "number"
// with an unfamiliar detail becomes adNumeric, the first entry of that name.
DataTypeEnum ReadType(pugi::xml_node node, long attributes) {
  const std::string_view name = node.attribute("dt:type").value();
  const std::string_view detail = node.attribute("rs:dbtype").value();
  const auto* found =
      std::ranges::find_if(kXmlTypes, [&](const XmlType& type) { return type.name == name && type.detail == detail; });
  if (found == kXmlTypes.end()) found = std::ranges::find(kXmlTypes, name, &XmlType::name);
  const DataTypeEnum type = found != kXmlTypes.end() ? found->type : adVarWChar;

  // The long flag wins over the fixed one. "string" with "str" is adVarChar at first, then
  // adLongVarChar if long, or adChar if fixed.
  const auto byLength = [&](DataTypeEnum fixed, DataTypeEnum unbounded) {
    if ((attributes & adFldLong) != 0) return unbounded;
    return (attributes & adFldFixed) != 0 ? fixed : type;
  };
  if (type == adVarChar) return byLength(adChar, adLongVarChar);
  if (type == adVarWChar) return byLength(adWChar, adLongVarWChar);
  return type == adVarBinary ? byLength(adBinary, adLongVarBinary) : type;
}

Column ReadColumn(pugi::xml_node node) {
  // The type may also stand directly on the column's element. Then the flags that belong to the
  // type are looked for there too.
  const pugi::xml_node typeNode = node.child("s:datatype") ? node.child("s:datatype") : node;
  long attributes = node.attribute("rs:writeunknown").as_bool() ? adFldUpdatable : 0;
  for (const Flag& flag : kFlags) {
    if ((flag.isOfType ? typeNode : node).attribute(flag.name).as_bool()) attributes |= flag.bits;
  }
  // `rs:name` is present when the attribute could not carry the column's real name; otherwise the
  // attribute's name is the column's.
  return {.name = Utf8ToAnsi(Utf8View(node.attribute("rs:name").as_string(node.attribute("name").value()))),
          .type = ReadType(typeNode, attributes),
          .size = typeNode.attribute("dt:maxLength").as_int(),
          .attributes = attributes};
}

// An attribute that is present but empty gives a bytes column a value of no bytes, which is not
// the same as null.
_variant_t ReadValue(std::string_view text, VARTYPE type) {
  if (type != VT_BYTES) return ParseLeniently(text, type);
  std::string bytes;
  for (; !text.empty(); text.remove_prefix(2)) {
    const std::optional<char> byte = HexByte(text);
    if (!byte) throw Damaged();
    bytes += *byte;
  }
  return _variant_t::FromBytes(std::move(bytes));
}

class Reader {
 public:
  // Sets how many values may be created in total. A file of 1000 bytes may ask for 4194304 + 4000
  // values, which is 419830 rows of ten columns.
  Reader(Rowset& rowset, std::size_t fileSize) : rowset_(rowset), valuesLeft_(kSpareValues + fileSize * 4) {}

  void Read(pugi::xml_node root) {
    for (const pugi::xml_node node : root.child("s:Schema").child("s:ElementType").children("s:AttributeType")) {
      // A repeated attribute name would leave two columns with one source, so it makes the file
      // damaged. The size is taken before the push and is therefore the new column's index.
      if (!columnOf_.emplace(node.attribute("name").value(), rowset_.columns.size()).second) throw Damaged();
      rowset_.columns.push_back(ReadColumn(node));
    }
    if (rowset_.columns.empty() || !root.child("rs:data")) throw Damaged();
    for (const pugi::xml_node node : root.child("rs:data").children()) ReadEntry(node);
  }

 private:
  /// A null takes no room in the file, so a small file could otherwise ask for any amount of memory.
  static constexpr std::size_t kSpareValues = 1 << 22;

  // What a missing attribute means depends on the entry. In a stored row it is a null; among the
  // changes of an update or insert it is "not set", so that `Row::Value` falls back to the stored
  // value.
  void ReadEntry(pugi::xml_node node) {
    const std::string_view kind = node.name();
    if (kind == "rs:update") {
      // `child` looks at direct children, so the second lookup does not find the row inside
      // `rs:original`. If either row is missing, the node is null, its name is empty and
      // `ReadValues` throws.
      rowset_.rows.push_back({ReadValues(node.child("rs:original").child("z:row"), _variant_t::Null()),
                              ReadValues(node.child("z:row"), {}), RowState::Modified});
    } else if (kind == "rs:insert") {
      for (const pugi::xml_node row : node.children()) {
        rowset_.rows.push_back({Values(rowset_.columns.size()), ReadValues(row, {}), RowState::Added});
      }
    } else if (kind == "rs:delete") {
      for (const pugi::xml_node row : node.children()) {
        rowset_.rows.push_back({ReadValues(row, _variant_t::Null()), {}, RowState::Deleted});
      }
    } else {
      rowset_.rows.push_back({ReadValues(node, _variant_t::Null())});
    }
  }

  Values ReadValues(pugi::xml_node node, const _variant_t& absent) {
    // The allowance is checked before the values are allocated, and before the subtraction, which
    // would otherwise wrap around below zero.
    if (std::string_view(node.name()) != "z:row" || valuesLeft_ < rowset_.columns.size()) throw Damaged();
    valuesLeft_ -= rowset_.columns.size();
    Values values(rowset_.columns.size(), absent);
    for (const pugi::xml_attribute attribute : node.attributes()) {
      if (std::string_view(attribute.name()) == "rs:forcenull") {
        for (const std::string_view name : Split(attribute.value(), ' ')) values[ColumnOf(name)] = _variant_t::Null();
      } else if (!std::string_view(attribute.name()).starts_with("rs:")) {
        const std::size_t column = ColumnOf(attribute.name());
        values[column] = ReadValue(attribute.value(), StorageOf(rowset_.columns[column].type));
      }
    }
    return values;
  }

  std::size_t ColumnOf(std::string_view attribute) const {
    const auto found = columnOf_.find(attribute);
    if (found == columnOf_.end()) throw Damaged();
    return found->second;
  }

  Rowset& rowset_;
  std::size_t valuesLeft_;
  // The keys point into the parsed document, which must therefore live as long as the reader.
  std::unordered_map<std::string_view, std::size_t> columnOf_;
};

}  // namespace

// The numbers are indexes into `rowset.rows` and must be in range. Rows are written in the order
// given.
std::string WriteRowsetXml(const Rowset& rowset, const std::vector<std::size_t>& numbers) {
  Writer writer(rowset);
  for (const std::size_t number : numbers) writer.AddRow(rowset.rows[number]);
  return writer.Text();
}

std::shared_ptr<Rowset> ReadRowsetXml(std::string_view xml) {
  // Other writers leave line ends in values as they are.
  pugi::xml_document document;
  // These flags replace the parser's defaults, so line ends and white space in attributes are not
  // converted, while escapes still are.
  if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_escapes)) return nullptr;
  auto rowset = std::make_shared<Rowset>();
  try {
    Reader(*rowset, xml.size()).Read(document.document_element());
  } catch (const Damaged&) {
    // The rowset may be half filled by now. It is dropped here, so a caller never sees part of a
    // file.
    return nullptr;
  }
  return rowset;
}

}  // namespace dqv::ado
