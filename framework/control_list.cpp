/*
 * Node handling for the control list: every stored record is copied into a node allocated by
 * makeNode, and positions are found by walking next pointers from the head, so lookups, appends
 * and counts take time linear in the list's length.
 */
#include "framework/control_list.h"

CControlList::~CControlList()
{
    while (head != nullptr)
    {
        // The successor is read before the node is deleted.
        Node* next = head->next;
        delete head;
        head = next;
    }
}

CControlList::Node* CControlList::makeNode(const CControlRecord& record)
{
    Node* node = new Node;
    node->record = record; // assignment keeps the fresh node's zero smoother
    return node;
}

void CControlList::pushFront(const CControlRecord& record)
{
    Node* node = makeNode(record);
    node->next = head;
    head = node;
}

void CControlList::insertAfter(int32_t position, const CControlRecord& record)
{
    Node* at = head;
    // Position 0 or below stays at the head; insertAfter(1, r) on A, B, C gives A, B, r, C, and on
    // an empty list nothing is inserted.
    for (int32_t i = 0; i < position && at != nullptr; ++i)
        at = at->next;
    if (at == nullptr)
        return;
    Node* node = makeNode(record);
    node->next = at->next;
    at->next = node;
}

void CControlList::append(const CControlRecord& record)
{
    Node* node = makeNode(record);
    // Walking the links rather than the nodes lets an empty list set head with the same code.
    Node** link = &head;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = node;
}

int32_t CControlList::count() const
{
    int32_t n = 0;
    for (const Node* node = head; node != nullptr; node = node->next)
        ++n;
    return n;
}

int32_t CControlList::countParameters() const
{
    int32_t n = 0;
    for (const Node* node = head; node != nullptr; node = node->next)
    {
        // Example: type 100 gives 0 and type 102 gives 2, so both are counted; type 101 gives 1
        // and is not.
        const int32_t kind = node->record.controlType - 100;
        if (kind == 0 || kind == 2)
            ++n;
    }
    return n;
}

void CControlList::removeByID(const CControlRecord& record)
{
    // Following the link that points to each node lets the head and inner nodes be unlinked the
    // same way; only the first match goes, so duplicate IDs remain.
    for (Node** link = &head; *link != nullptr; link = &(*link)->next)
    {
        if ((*link)->record.controlID == record.controlID)
        {
            Node* found = *link;
            *link = found->next;
            delete found;
            return;
        }
    }
}

CControlRecord* CControlList::updateByID(const CControlRecord& record)
{
    for (Node* node = head; node != nullptr; node = node->next)
    {
        if (node->record.controlID == record.controlID)
        {
            // Assignment copies into the existing node, so its smoother and its place in the list
            // are kept.
            node->record = record;
            return &node->record;
        }
    }
    return nullptr;
}

CControlRecord* CControlList::getAt(int32_t index) const
{
    // A negative index or one past the end gives null.
    if (index < 0)
        return nullptr;
    Node* node = head;
    for (int32_t i = 0; i < index && node != nullptr; ++i)
        node = node->next;
    return node != nullptr ? &node->record : nullptr;
}
