// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/XMLNode.h"

#include <expat.h>

#include <climits>
#include <exception>

// Receives Expat's callbacks and grows the tree below the current node.
struct TXMLNode::Builder {
    XML_Parser parser = nullptr;
    TXMLNode* current = nullptr;
    // Expat is C: nothing may unwind through it, so a failure (only ever an
    // allocation failure) stops the parser and is raised again afterwards.
    std::exception_ptr failure;

    template <class F>
    void guarded(F&& f) {
        if (failure) {
            return;
        }
        try {
            f();
        } catch (...) {
            failure = std::current_exception();
            XML_StopParser(parser, XML_FALSE);
        }
    }

    static void XMLCALL startElement(void* user, const XML_Char* name, const XML_Char** atts) {
        auto* b = static_cast<Builder*>(user);
        b->guarded([&] {
            TXMLNode* parent = b->current;
            auto node = std::make_unique<TXMLNode>(Key{}, QString::fromUtf8(name), parent);
            TXMLNode* raw = node.get();
            parent->m_children.push_back(std::move(node));
            b->current = raw;
            for (const XML_Char** a = atts; a[0] != nullptr; a += 2) {
                const QString attName = QString::fromUtf8(a[0]);
                const QString value = QString::fromUtf8(a[1]);
                raw->m_attributes.insert_or_assign(attName, value);
                if (attName == QLatin1String("id")) {
                    raw->m_id = value;
                }
            }
        });
    }

    static void XMLCALL endElement(void* user, const XML_Char*) {
        auto* b = static_cast<Builder*>(user);
        if (b->current->m_parent != nullptr) {
            b->current = b->current->m_parent;
        }
    }

    // A chunk may end at any entity reference or line break. Leading blanks of
    // a chunk are folded into one space between earlier text and the rest;
    // line breaks stay and are trimmed away by text() at the ends.
    static void XMLCALL characters(void* user, const XML_Char* data, int length) {
        auto* b = static_cast<Builder*>(user);
        b->guarded([&] {
            int skipped = 0;
            while (skipped < length &&
                   (data[skipped] == '\0' || data[skipped] == '\t' || data[skipped] == ' ')) {
                ++skipped;
            }
            if (skipped == length) {
                return;
            }
            QByteArray& buffer = b->current->m_characterData;
            if (skipped > 0 && !buffer.isEmpty()) {
                buffer.append(' ');
            }
            buffer.append(data + skipped, length - skipped);
        });
    }
};

TXMLNode::TXMLNode(Key, QString name, TXMLNode* parent)
    : m_name(std::move(name)), m_depth(parent != nullptr ? parent->m_depth + 1 : 0),
      m_parent(parent) {}

TXMLNode::~TXMLNode() = default;

std::unique_ptr<TXMLNode> TXMLNode::parse(const char* bytes, std::size_t length) {
    auto root = std::make_unique<TXMLNode>(Key{}, QStringLiteral("<root>"), nullptr);

    // No namespace processing and no forced encoding: UTF-8 unless declared.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                        &XML_ParserFree);
    if (!parser) {
        throw std::bad_alloc();
    }
    Builder builder;
    builder.parser = parser.get();
    builder.current = root.get();
    XML_SetUserData(parser.get(), &builder);
    XML_SetElementHandler(parser.get(), &Builder::startElement, &Builder::endElement);
    XML_SetCharacterDataHandler(parser.get(), &Builder::characters);

    // The whole buffer in one call (in slices only beyond Expat's int length),
    // then the final empty call. Parse errors end the parse silently.
    bool ok = true;
    while (ok && length > 0) {
        const int slice =
            length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
        ok = XML_Parse(parser.get(), bytes, slice, XML_FALSE) == XML_STATUS_OK;
        bytes += slice;
        length -= static_cast<std::size_t>(slice);
    }
    if (ok) {
        XML_Parse(parser.get(), nullptr, 0, XML_TRUE);
    }
    parser.reset();
    if (builder.failure) {
        std::rethrow_exception(builder.failure);
    }

    root->buildIndexes();
    return root;
}

QString TXMLNode::attribute(const QString& name) const {
    const auto it = m_attributes.find(name);
    return it != m_attributes.end() ? it->second : QStringLiteral("0");
}

std::vector<const TXMLNode*> TXMLNode::elementsNamed(const QString& name) const {
    std::vector<const TXMLNode*> out;
    collectNamed(name, out);
    return out;
}

void TXMLNode::collectNamed(const QString& name, std::vector<const TXMLNode*>& out) const {
    if (m_name == name) {
        out.push_back(this);
    }
    for (const auto& child : m_children) {
        child->collectNamed(name, out);
    }
}

const TXMLNode* TXMLNode::byId(const QString& id) const {
    const auto it = m_idIndex.find(id);
    return it != m_idIndex.end() ? it->second : nullptr;
}

// Post-order: a node registers itself in its own index and every ancestor's
// after its children did, so it replaces their entries of the same id, and a
// later sibling's subtree replaces an earlier one's.
void TXMLNode::buildIndexes() {
    m_idIndex.clear();
    for (const auto& child : m_children) {
        child->buildIndexes();
    }
    convertText();
    if (!m_id.isEmpty()) {
        for (TXMLNode* node = this; node != nullptr; node = node->m_parent) {
            node->m_idIndex.insert_or_assign(m_id, this);
        }
    }
}

// Converted once when the tree is finished, so that reading never writes and
// any thread may read the tree.
void TXMLNode::convertText() {
    const auto blank = [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
    qsizetype begin = 0;
    qsizetype end = m_characterData.size();
    while (begin < end && blank(m_characterData.at(begin))) {
        ++begin;
    }
    while (end > begin && blank(m_characterData.at(end - 1))) {
        --end;
    }
    m_text = begin < end ? QString::fromUtf8(m_characterData.constData() + begin, end - begin)
                         : QString();
}
