#pragma once
// What other features use of the quizzes: the set-up screen before a quiz, which the practice
// hub pushes as a page of its own.

class QWidget;

namespace app {

// A new set-up screen (topic, number of questions, time limit, then the quiz).
QWidget* makeQuizConfigScreen();

}  // namespace app
