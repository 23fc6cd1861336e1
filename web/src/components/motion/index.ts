export { motionTiming, prefersReducedMotion } from "./timing";
export { MotionContainer, type MotionContainerProps } from "./MotionContainer";
export { MotionItem, MotionList, type MotionKey } from "./MotionList";
