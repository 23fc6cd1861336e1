export { RETRY_MIN_PENDING_MS, useRetryAction, type RetryAction } from "./useRetryAction";
export { RetryButton } from "./RetryButton";
