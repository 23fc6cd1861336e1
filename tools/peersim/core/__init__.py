# The simulator's machinery: HTTP/1.1 over asyncio, certificates, scripted
# answers, the request log and the control endpoint. Peers live in ../peers/.
