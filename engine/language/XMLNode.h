// SPDX-License-Identifier: GPL-3.0-or-later
// A small read-only tree of an XML document, built in one pass with Expat, with
// the two lookups the language manager needs: all elements of a name below a
// node, and any element below a node by its `id` attribute.
//
// Ownership: parse() hands the caller the root; every node owns its children.
// Threads: a finished tree is immutable, so any thread may read it.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

class TXMLNode {
    struct Key {
        explicit Key() = default;
    };

public:
    // Parses `length` bytes (UTF-8 unless the document declares otherwise).
    // The returned root is a synthetic node named "<root>" whose single child
    // is the document element. Malformed XML is not reported: the tree holds
    // what was built up to the error. An empty buffer gives a bare root.
    static std::unique_ptr<TXMLNode> parse(const char* bytes, std::size_t length);
    static std::unique_ptr<TXMLNode> parse(const QByteArray& bytes) {
        return parse(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

    // Nodes are made by parse() only.
    TXMLNode(Key, QString name, TXMLNode* parent);
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;
    ~TXMLNode();

    const QString& name() const { return m_name; }
    // The value of the attribute `id`; empty when absent.
    const QString& id() const { return m_id; }
    // The element's own text chunks, trimmed of tab, line feed, carriage return
    // and space at both ends; empty when there are none.
    const QString& text() const { return m_text; }
    // The raw text chunks as accumulated (UTF-8, untrimmed).
    const QByteArray& characterData() const { return m_characterData; }
    // The attribute's value; the text "0" when the attribute is absent.
    QString attribute(const QString& name) const;
    const std::map<QString, QString>& attributes() const { return m_attributes; }

    // This node (when its name matches) followed by the matches below each
    // child in document order; names compare exactly.
    std::vector<const TXMLNode*> elementsNamed(const QString& name) const;
    // The element with this id in this node's subtree (the node included), or
    // null. Where several share the id, a later sibling's subtree beats an
    // earlier one and an element beats its own descendants.
    const TXMLNode* byId(const QString& id) const;

    const std::vector<std::unique_ptr<TXMLNode>>& children() const { return m_children; }
    const TXMLNode* parent() const { return m_parent; }
    // 0 for the root, the parent's depth + 1 otherwise.
    int depth() const { return m_depth; }

private:
    struct Builder;
    void collectNamed(const QString& name, std::vector<const TXMLNode*>& out) const;
    void buildIndexes();
    void convertText();

    QString m_name;
    QString m_id;
    QByteArray m_characterData;
    QString m_text;
    std::map<QString, QString> m_attributes;
    std::vector<std::unique_ptr<TXMLNode>> m_children;
    std::map<QString, const TXMLNode*> m_idIndex;
    int m_depth = 0;
    TXMLNode* m_parent = nullptr;
};
