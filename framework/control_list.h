#pragma once

#include <cstdint>

#include "framework/control_record.h"

// Singly linked list of control records in list order; a record's position is its list index.
// Every operation that stores a record stores a copy (with a zero smoother); the list owns its
// nodes.
class CControlList
{
public:
    struct Node
    {
        CControlRecord record;
        Node* next = nullptr;
    };

    Node* head = nullptr;

    CControlList() = default;
    ~CControlList();
    CControlList(const CControlList&) = delete;
    CControlList& operator=(const CControlList&) = delete;

    void pushFront(const CControlRecord& record);
    // Links a copy in directly after the node at position (0 or negative: the head); nothing
    // when there is no node at position.
    void insertAfter(int32_t position, const CControlRecord& record);
    void append(const CControlRecord& record);
    int32_t count() const;
    // Records that become host parameters of the variable kinds (types 100 and 102).
    int32_t countParameters() const;
    // Unlinks and deletes the first node with the record's controlID.
    void removeByID(const CControlRecord& record);
    // Assigns the record to the first node with its controlID; null when none matches.
    CControlRecord* updateByID(const CControlRecord& record);
    CControlRecord* getAt(int32_t index) const;

private:
    static Node* makeNode(const CControlRecord& record);
};
