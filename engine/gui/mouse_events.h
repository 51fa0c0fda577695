#pragma once
// The pointer events of a component, one list each: X(event, short name). The component's
// hooks and default handlers (On<event>, Handle<event>), the game's routing tables and the
// test probe's records (the short name) are all made from these lists.
//
// Button events (flags, x, y), in routing order: button (left, right, middle), then what
// happened (down, up, click, double click), then the hit part (frame, client, content).
#define KL_BUTTON_EVENTS(X)                                                                   \
    X(LeftDownFrame, LeftDownFrame) X(LeftDownClient, LeftDownClient) X(LeftDown, LeftDown)  \
    X(LeftUpFrame, LeftUpFrame) X(LeftUpClient, LeftUpClient) X(LeftUp, LeftUp)              \
    X(ClickFrame, ClickFrame) X(ClickClient, ClickClient) X(Click, Click)                    \
    X(DoubleClickFrame, DoubleClickFrame) X(DoubleClickClient, DoubleClickClient)            \
    X(DoubleClick, DoubleClick)                                                              \
    X(RightDownFrame, RightDownFrame) X(RightDownClient, RightDownClient)                    \
    X(RightDown, RightDown)                                                                  \
    X(RightUpFrame, RightUpFrame) X(RightUpClient, RightUpClient) X(RightUp, RightUp)        \
    X(RightClickFrame, RightClickFrame) X(RightClickClient, RightClickClient)                \
    X(RightClick, RightClick)                                                                \
    X(RightDoubleClickFrame, RightDoubleClickFrame)                                          \
    X(RightDoubleClickClient, RightDoubleClickClient) X(RightDoubleClick, RightDoubleClick)  \
    X(MiddleDownFrame, MiddleDownFrame) X(MiddleDownClient, MiddleDownClient)                \
    X(MiddleDown, MiddleDown)                                                                \
    X(MiddleUpFrame, MiddleUpFrame) X(MiddleUpClient, MiddleUpClient) X(MiddleUp, MiddleUp)  \
    X(MiddleClickFrame, MiddleClickFrame) X(MiddleClickClient, MiddleClickClient)            \
    X(MiddleClick, MiddleClick)                                                              \
    X(MiddleDoubleClickFrame, MiddleDoubleClickFrame)                                        \
    X(MiddleDoubleClickClient, MiddleDoubleClickClient)                                      \
    X(MiddleDoubleClick, MiddleDoubleClick)

// Moves and entries by hit part (flags, x, y): frame, client, content.
#define KL_MOVE_EVENTS(X) \
    X(MouseMoveFrame, MoveFrame) X(MouseMoveClient, MoveClient) X(MouseMove, Move)
#define KL_ENTER_EVENTS(X) \
    X(MouseEnterFrame, EnterFrame) X(MouseEnterClient, EnterClient) X(MouseEnterContent, EnterContent)
// Leaving by hit part (flags): frame, client, content.
#define KL_LEAVE_EVENTS(X) \
    X(MouseLeaveFrame, LeaveFrame) X(MouseLeaveClient, LeaveClient) X(MouseLeaveContent, LeaveContent)

// Every pointer event of (flags, x, y): the pointer entering the whole component comes first.
#define KL_POINTER_EVENTS(X) X(MouseEnter, Enter) KL_BUTTON_EVENTS(X) KL_MOVE_EVENTS(X) KL_ENTER_EVENTS(X)
// Every leave event of (flags): the pointer leaving the whole component comes first.
#define KL_POINTER_LEAVE_EVENTS(X) X(MouseLeave, Leave) KL_LEAVE_EVENTS(X)
