/*
 * Walks the list, reading each node's next before deleting it, then nulls the caller's head.
 */
#include "framework/messages.h"

void freeControlUpdateNodes(CControlUpdateNode** list)
{
    if (list == nullptr)
        return;
    CControlUpdateNode* node = *list;
    while (node != nullptr)
    {
        CControlUpdateNode* next = node->next;
        delete node;
        node = next;
    }
    *list = nullptr;
}
