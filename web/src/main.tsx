import { startPage } from "./app/start";
import "./index.css";

startPage(document.getElementById("root")!);
